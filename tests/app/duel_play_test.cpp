// The duel car played in the whole game, in process: each duel's scene, the car of its stored
// solution, the countdown, the race and its end, with the solution's own taps or random ones.
#include "app/game_main.h"
#include "boot/level_manager.h"
#include "duel/pvp_car.h"
#include "level/camera_object.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/text.h"
#include "services/services.h"
#include "vehicle/vehicle.h"
#include "world/world_generation.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <iomanip>
#include <random>
#include <sstream>

namespace {

using namespace sm;

// A script that cannot be opened comes back as an empty string, with no failure raised here.
std::string duelScript(int n) {
    std::ifstream in(std::string(TEST_DUELS_DIR) + "/pvp_" + std::to_string(n) + ".script");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The solution's building half (everything before the first tap of the race) and then `taps`.
std::string buildThen(int n, const std::vector<std::pair<double, Vec2>>& taps) {
    // The check order matters: blank lines and # lines are passed through before std::stod, which
    // throws on text that does not start with a number. A line at 13.9 is kept and one at 14.0 is
    // dropped, so the caller's taps should start at 14 or later.
    std::istringstream in(duelScript(n));
    std::ostringstream out;
    out << std::fixed << std::setprecision(3);
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] == '#' || std::stod(line) < 14) out << line << "\n";
    for (const auto& [t, at] : taps) {
        // A press lasts 0.05 s, so taps must lie further apart than that, or the next down would
        // be written before this up. A tap at 15.2 gives 15.200 down and 15.250 up.
        out << t << " down " << at.x << " " << at.y << "\n";
        out << t + 0.05 << " up " << at.x << " " << at.y << "\n";
    }
    return out.str();
}

// One duel in a fresh engine on a fresh in-memory profile; `frame` is called after every frame.
struct DuelRun {
    // The current store is set to the address of this member, so it has to outlive the engine and
    // whatever reads the profile through that pointer.
    PrefsStore store;
    std::unique_ptr<Engine> engine;

    // ASSERT macros return from the function and cannot be used in a constructor, so a failed step
    // here is recorded and the setup goes on. Tests therefore check playing() before they touch
    // the car.
    DuelRun(int n, const std::string& script) {
        app::registerTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        PrefsStore::setCurrent(&store);
        // The profile is filled before the first scene loads, so that the scene starts with the
        // tool and the duel number already in place.
        store.setInt("tool_3", 1);
        store.setInt("levelPVP", n);
        services::Services::install(std::make_unique<services::Services>());
        game::LevelManager::startInDuel = true;
        game::Vehicle::STATUS.clear(); // statics outlive the engine of the run before
        engine = std::make_unique<Engine>();
        std::string error;
        EXPECT_TRUE(Content::open(TEST_CONTENT_DIR, error)) << error;
        installPhysics(*engine);
        engine->setPointerPicker(makeCameraPicker());
        EXPECT_TRUE(engine->input().parseScript(script, "duel.script", error)) << error;
        EXPECT_TRUE(engine->scenes().loadFirst(0, error)) << error;
    }
    // The engine goes first, while the services and the store are still installed for anything its
    // teardown reaches. The globals are then reset so that a later test in the same process does
    // not inherit duel mode or a pointer to a dead store.
    ~DuelRun() {
        engine.reset();
        game::LevelManager::startInDuel = false;
        services::Services::install(nullptr);
        PrefsStore::setCurrent(nullptr);
    }
    // Runs at most 1200 frames, 20 seconds at 60 a second, so a build that fails gives false
    // instead of a hang. A STATUS left at "play" by an earlier run would end the loop at once,
    // hence the clearing in the constructor.
    bool playing() {
        for (int i = 0; i < 60 * 20 && game::Vehicle::STATUS != "play"; ++i) engine->runFrame();
        return game::Vehicle::STATUS == "play" && game::Vehicle::me;
    }
    // Gives null both when there is no vehicle and when the vehicle has no PvpCar.
    game::PvpCar* car() const {
        return game::Vehicle::me ? game::Vehicle::me->getBehaviour<game::PvpCar>() : nullptr;
    }
};

TEST(DuelPlay, TheCarStaysUprightFromThePlayStartToGoInEveryDuel) {
    for (int n = 1; n <= 5; ++n) {
        SCOPED_TRACE("duel " + std::to_string(n));
        // Scoped to the loop body, so one run's destructor has reset the globals before the next
        // constructor sets them.
        DuelRun run(n, duelScript(n));
        ASSERT_TRUE(run.playing());
        // From the play start through the countdown to a second after go.
        float worst = 0;
        // -1 means go has not been seen. The first frame with initSuccess makes it 0, and from
        // then on it counts frames whatever the flag does, ending the loop at 60.
        int afterGo = -1;
        for (int i = 0; i < 60 * 8 && afterGo < 60; ++i) {
            run.engine->runFrame();
            ASSERT_TRUE(game::Vehicle::me);
            const Vec3 up = game::Vehicle::me->transform().rotation() * Vec3(0, 1, 0);
            // The y of the rotated up vector is the cosine of the tilt: 1 is upright, 0 is lying
            // on a side. Rounding can push it just past 1, where acos gives NaN, and std::max
            // would then silently keep the old worst.
            worst = std::max(worst, glm::degrees(std::acos(std::clamp(up.y, -1.0f, 1.0f))));
            if (afterGo >= 0 || (run.car() && run.car()->initSuccess)) ++afterGo;
        }
        EXPECT_GE(afterGo, 60) << "the countdown reached go";
        EXPECT_LT(worst, 10) << "degrees from vertical";
    }
}

TEST(DuelPlay, RandomTapsNeverThrowTheCarOutOfTheWorldAndTheDuelEndsWithItsPanelInView) {
    // Taps of a player who taps anywhere in the upper half of the screen, fast or slow, for half a
    // minute after go: a car that falls and is knocked back keeps being tapped.
    for (const int n : {3, 5}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE("duel " + std::to_string(n) + ", tap pattern " + std::to_string(seed));
            // Gives each duel and pattern its own repeatable sequence: duel 3 with pattern 1 seeds
            // 7922, duel 5 with pattern 1 seeds 7924.
            std::mt19937 rng(seed * 7919u + static_cast<unsigned>(n));
            std::uniform_real_distribution<double> gap(0.1, 1.2), x(-250, 250), y(100, 350);
            std::vector<std::pair<double, Vec2>> taps;
            for (double t = 15 + gap(rng); t < 45; t += gap(rng))
                taps.push_back({t, Vec2(static_cast<float>(x(rng)), static_cast<float>(y(rng)))});
            DuelRun run(n, buildThen(n, taps));
            ASSERT_TRUE(run.playing());
            const auto* world = run.engine->findBehaviour<game::WorldGeneration>();
            ASSERT_TRUE(world);
            const float margin = run.car() ? run.car()->worldMargin : 0;
            // The box is the world plus the car's own margin plus one unit of slack: with a margin
            // of 2, a point may lie up to 3 units outside.
            auto inWorld = [&](Vec3 p) {
                return p.x >= world->min_x - margin - 1 && p.x <= world->max_x + margin + 1 &&
                       p.y >= world->min_y - margin - 1 && p.y <= world->max_y + margin + 1;
            };
            run.engine->runFrames(60 * 34);
            ASSERT_TRUE(game::Vehicle::me);
            const auto* body = game::Vehicle::me->getBehaviour<RigidBody>();
            ASSERT_TRUE(body);
            EXPECT_TRUE(inWorld(body->worldCenterOfMass()))
                << body->worldCenterOfMass().x << ", " << body->worldCenterOfMass().y;
            game::CAMERA_OBJECT* level = game::CAMERA_OBJECT::current();
            ASSERT_TRUE(level);
            // Random taps may win or lose, so either panel counts as an end.
            const bool panel = (level->winPVP_UI_canvas && level->winPVP_UI_canvas->activeInHierarchy()) ||
                               (level->losePVP_UI_canvas && level->losePVP_UI_canvas->activeInHierarchy());
            EXPECT_TRUE(panel) << "the duel has ended with its panel";
            ASSERT_TRUE(Camera::main());
            const Vec3 eye = Camera::main()->transform().position();
            EXPECT_TRUE(inWorld(eye)) << "the camera, and the panels in front of it, stay in the world: " << eye.x
                                      << ", " << eye.y;
        }
    }
}

TEST(DuelPlay, ACarThatCannotStandOnTwoWheelsLosesAtOnceAndThePanelSaysWhy) {
    // The solution's car without the strokes that drag its second wheel, or both, from the case.
    const auto unwheel = [](const std::string& script, double from, double to) {
        std::istringstream in(script);
        std::ostringstream out;
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            const double t = std::stod(line);
            if (t < from || t > to) out << line << "\n";
        }
        return out.str();
    };
    const std::string solution = duelScript(2);
    struct Case {
        const char* why;
        std::string script;
    };
    // These windows match stroke times in duel 2's script and must move if it is retimed. The
    // second contains the first, so it removes both wheels' strokes.
    const Case cases[] = {
        {"one wheel", unwheel(solution, 9.6, 9.95)},
        {"no wheel", unwheel(solution, 9.05, 9.95)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        DuelRun run(2, c.script);
        ASSERT_TRUE(run.playing());
        game::PvpCar* car = run.car();
        ASSERT_TRUE(car);
        // Half a second past the car's start wait: a wait of 3 would give 210 frames.
        run.engine->runFrames(static_cast<int>((car->startWait + 0.5) * 60));
        game::CAMERA_OBJECT* level = game::CAMERA_OBJECT::current();
        ASSERT_TRUE(level && level->losePVP_UI_canvas);
        EXPECT_TRUE(level->losePVP_UI_canvas->activeInHierarchy()) << "lost at once, with its panel";
        EXPECT_FALSE(car->initSuccess) << "the race never started";
        const Transform* hint = level->losePVP_UI_canvas->transform().find("Hint");
        ASSERT_TRUE(hint && hint->object().getBehaviour<Text>());
        EXPECT_EQ(hint->object().getBehaviour<Text>()->text, car->cannotDriveHint);
        // Without this, an empty hint would match an empty label and the comparison above would
        // pass.
        EXPECT_FALSE(car->cannotDriveHint.empty());
    }
}

} // namespace
