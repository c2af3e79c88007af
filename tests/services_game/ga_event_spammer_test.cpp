/*
 * Checks which analytics and attribution events the game sends for level entries, results, named
 * actions and progress towards the finish. Two recording services append what they receive to one
 * shared list of strings, so a test can compare both content and order. The fixture installs them
 * beside an in-memory profile, writes a one-object scene to a temporary folder and steps the
 * engine frame by frame. A typical test sets the finish and vehicle values, calls loadLevel, then
 * sends events or runs frames and compares what take returns.
 */
#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/prefs/prefs_store.h"
#include "services/ga_event_spammer.h"
#include "services/services.h"
#include "ui/register_feedback_types.h"
#include "vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game::test {
namespace {

namespace fs = std::filesystem;
using sm::Vec3;
using sm::services::ProgressionEvent;
using sm::services::ProgressionStatus;

using Events = std::vector<std::string>;

// Both services write into one list, in call order: "design <id>", "start|complete|fail <name>
// [score]", "attribution <name>".
class RecordingAnalytics final : public sm::services::GameAnalytics {
public:
    // The list is borrowed and shared with the attribution recorder, so it must outlive both
    // services.
    explicit RecordingAnalytics(Events& events) : m_events(events) {}
    bool initialize() override { return true; }
    bool isInitialized() const override { return true; }
    // A status other than start or complete is written as "fail". The score is added only if the
    // event carries one: level 10 completed after four entries reads "complete int level 10 score
    // 4", while a start has no score part.
    void addProgressionEvent(const ProgressionEvent& e) override {
        const char* status = e.status == ProgressionStatus::start      ? "start"
                             : e.status == ProgressionStatus::complete ? "complete"
                                                                       : "fail";
        m_events.push_back(std::string(status) + " " + e.progression01 +
                           (e.score ? " score " + std::to_string(*e.score) : ""));
    }
    // The optional value is dropped, so these tests check only the id of a design event.
    void addDesignEvent(const std::string& id, std::optional<double>) override {
        m_events.push_back("design " + id);
    }
    void addAdEvent(sm::services::AdAction, sm::services::AdType, const std::string&,
                    const std::string&) override {}
    int addRemoteConfigsListener(std::function<void()>) override { return 0; }
    void removeRemoteConfigsListener(int) override {}
    bool isRemoteConfigsReady() const override { return false; }
    std::string remoteConfigValue(const std::string&) const override { return ""; }
    void subscribeToAdImpressions(sm::services::AdMediation&) override {}

private:
    Events& m_events;
};

class RecordingAttribution final : public sm::services::Attribution {
public:
    explicit RecordingAttribution(Events& events) : m_events(events) {}
    bool initialize() override { return true; }
    // Only the name is kept; the values sent with it are not compared here.
    void trackEvent(const std::string& name, const sm::services::EventValues&) override {
        m_events.push_back("attribution " + name);
    }
    void startAdRevenue() override {}
    void logAdRevenue(const sm::services::AdRevenue&) override {}

private:
    Events& m_events;
};

// A level scene named "Level 1" holding the analytics behaviour, on a fresh engine with an
// in-memory profile and recording services. The level controller (switched off, so only its
// authored values count), its finish and the vehicle are real objects kept across scene loads, placed
// from `finish`, `vehicle` and `horizontal` before each frame.
struct AnalyticsTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    Events events;
    fs::path dir;
    // Empty means the controller has no finish. Set it before loadLevel when a test needs steps,
    // because the thresholds come from the finish on the scene's first frame.
    std::optional<Vec3> finish;
    // Empty leaves Vehicle::me null, which also keeps steps from being sent while a scene loads.
    std::optional<Vec3> vehicle;
    // True measures progress along x, false along y.
    bool horizontal = true;

    // The static pointers and the PVP flag outlive a single test, so they are reset before the
    // engine exists. The store and services are installed first, to be in place when a scene's
    // behaviours start.
    AnalyticsTest() {
        sm::log::setQuiet(true);
        registerFeedbackTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("level", 1);
        store.setInt("levelPVP", 1);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        sm::services::Services::current().replace(std::make_unique<RecordingAnalytics>(events));
        sm::services::Services::current().replace(std::make_unique<RecordingAttribution>(events));
        LevelManager::PVP = false;
        GA_EventSpammer::me = nullptr;
        Vehicle::me = nullptr;
        engine = std::make_unique<sm::Engine>();
    }
    // The engine goes while the services and the profile are still installed. The services are
    // removed before `events` is destroyed with the fixture, since both recorders hold a reference
    // to it.
    ~AnalyticsTest() override {
        Vehicle::me = nullptr;
        engine.reset();
        LevelManager::PVP = false;
        sm::services::Services::install(nullptr);
        sm::PrefsStore::setCurrent(nullptr);
        if (!dir.empty()) fs::remove_all(dir);
    }

    // Objects made here survive a scene load, so the pointers the fixture holds stay valid when
    // loadLevel replaces the scene.
    sm::SceneObject* keep(const std::string& name) {
        sm::SceneObject* o = engine->createObject(name);
        engine->dontDestroyOnLoad(*o);
        return o;
    }
    // Puts the controller, the finish and the vehicle where the test values say.
    void place() {
        // The objects are made once, on the first frame that is run; later calls only update them.
        if (!controller) {
            sm::SceneObject* camera = keep("Main Camera");
            camera->setTag("MainCamera");
            controller = camera->addBehaviour<CAMERA_OBJECT>();
            controller->setEnabled(false);
            finishObject = keep("finish");
            vehicleObject = keep("vehicle");
        }
        controller->horizontal = horizontal;
        controller->finish = finish ? finishObject : nullptr;
        if (finish) finishObject->transform().setPosition(*finish);
        // An empty value has to clear the pointer, or a vehicle placed earlier in the test would
        // go on counting.
        Vehicle::me = vehicle ? vehicleObject : nullptr;
        if (vehicle) vehicleObject->transform().setPosition(*vehicle);
    }
    // Placing comes first so that the behaviours see the new values in the frame that follows.
    void frame() {
        place();
        engine->runFrame();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    CAMERA_OBJECT* controller = nullptr;
    sm::Ref<sm::SceneObject> finishObject, vehicleObject;

    // Loads the level scene (again, for a reload) and runs its first frame.
    void loadLevel() {
        // `dir` doubles as the flag for a first load: while it is empty the scene files are
        // written and opened, afterwards scene 0 is simply loaded again.
        if (dir.empty()) {
            std::string pattern = (fs::temp_directory_path() / "sm-analytics-XXXXXX").string();
            // mkdtemp replaces the six X characters in place, so it needs the writable buffer of
            // `pattern`.
            dir = ::mkdtemp(pattern.data());
            fs::create_directories(dir / "scenes");
            std::ofstream(dir / "build.json") << R"({"scenes": ["level_1"]})";
            std::ofstream(dir / "scenes/level_1.json")
                << R"({"name": "Level 1", "objects": [{"name": "Analytics", "behaviours": [{"type": "GA_EventSpammer"}]}]})";
            std::string error;
            ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
            ASSERT_TRUE(engine->scenes().loadFirst(0, error)) << error;
        } else {
            engine->scenes().load(0);
            frame(); // the scene is replaced at the end of this frame
        }
        // Runs the new scene's first frame, in which the thresholds are worked out.
        frame();
        ASSERT_TRUE(GA_EventSpammer::me);
    }
    // Reads the static pointer on each call, because a reload replaces the behaviour. Valid only
    // after loadLevel.
    GA_EventSpammer& spammer() { return *GA_EventSpammer::me; }
    // Hands over the recorded events and leaves the list empty, so the next comparison sees only
    // what came later.
    Events take() { return std::exchange(events, {}); }
};

// An entry raises the stored counter before the attempt event is built, so a missing counter gives
// attempt 1. The counter's key is the same text as the progression name, "int level 1".
TEST_F(AnalyticsTest, FirstEntryOfLevelOneCountsTheAttempt) {
    loadLevel();
    spammer().Send(GA_EventSpammer::Type::enter);
    EXPECT_EQ(take(), (Events{"design Level 1 enter", "start int level 1", "design Level 1 attempt 1"}));
    EXPECT_EQ(store.getInt("int level 1"), 1);
    // A second entry without a reload counts as well, giving attempt 2.
    spammer().Send(GA_EventSpammer::Type::enter);
    EXPECT_EQ(take(), (Events{"design Level 1 enter", "start int level 1", "design Level 1 attempt 2"}));
}

// Design events begin with the scene's name, "Level 1" throughout, whereas progression names use
// the level from the profile. In the table only `enter` changes the counter (5 becomes 6), and
// `complete` reports it as the score.
TEST_F(AnalyticsTest, LevelEventsByKind) {
    loadLevel();
    using T = GA_EventSpammer::Type;
    struct Case {
        bool duel;
        int level;   // the profile's "level", or "levelPVP" in a duel
        int entries; // the attempt counter before the event
        T kind;
        Events sent;
        int entriesAfter;
        const char* why;
    };
    const Case cases[] = {
        {false,
         10,
         4,
         T::complete,
         {"design Level 1 complete", "complete int level 10 score 4", "attribution compl_10"},
         4,
         "completing level 10 after four entries"},
        {false,
         11,
         1,
         T::complete,
         {"design Level 1 complete", "complete int level 11 score 1"},
         1,
         "level 11 is no milestone"},
        {false,
         7,
         0,
         T::complete,
         {"design Level 1 complete", "complete int level 7 score 0"},
         0,
         "a missing counter scores 0"},
        {false, 2, 3, T::fail, {"design Level 1 fail", "fail int level 2"}, 3, "a restart"},
        {false, 2, 3, T::draw, {"design Level 1 draw"}, 3, "draw: the design event only"},
        {false, 2, 3, T::start, {"design Level 1 start"}, 3, "start"},
        {false, 2, 3, T::continuePlaying, {"design Level 1 continuePlaying"}, 3, "continuePlaying"},
        {false, 2, 3, T::rewardedSeen, {"design Level 1 rewardedSeen"}, 3, "rewardedSeen"},
        {true,
         2,
         5,
         T::enter,
         {"design Level 1 enter", "start int PVP 2"},
         6,
         "a duel entry: no attempt event"},
        {true,
         10,
         2,
         T::complete,
         {"design Level 1 complete", "complete int PVP 10 score 2"},
         2,
         "duel completions: no attribution"},
        {true, 3, 1, T::fail, {"design Level 1 fail", "fail int PVP 3"}, 1, "a lost duel"},
        {true, 3, 1, T::draw, {"design Level 1 draw"}, 1, "duel draw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        LevelManager::PVP = c.duel;
        const std::string counter = (c.duel ? "int PVP " : "int level ") + std::to_string(c.level);
        // The kind of play picks the key that is read. The other key gets 10 below, so a mix-up
        // would show: duel level 3 would be reported as "int PVP 10".
        store.setInt(c.duel ? "levelPVP" : "level", c.level);
        // With 0 entries the key is left unwritten, so the level 7 case reads a counter that is
        // really missing; no other case uses that key.
        if (c.entries > 0) store.setInt(counter, c.entries);
        // The other counter must stay out of it.
        store.setInt(c.duel ? "level" : "levelPVP", 10);
        take();
        spammer().Send(c.kind);
        EXPECT_EQ(take(), c.sent);
        EXPECT_EQ(store.getInt(counter), c.entriesAfter);
    }
}

TEST_F(AnalyticsTest, CompletionMilestonesReachTheAttributionService) {
    loadLevel();
    struct Case {
        int level;
        const char* event; // "" for none
    };
    // The levels without an event rule out simpler patterns: 5 is a milestone but 25 is not, and
    // the tens from 10 to 50 count but 100 does not.
    for (const Case& c : {Case{1, ""}, Case{3, "compl_3"}, Case{4, ""}, Case{5, "compl_5"},
                          Case{10, "compl_10"}, Case{20, "compl_20"}, Case{25, ""}, Case{30, "compl_30"},
                          Case{40, "compl_40"}, Case{50, "compl_50"}, Case{51, ""}, Case{100, ""}}) {
        SCOPED_TRACE(c.level);
        store.setInt("level", c.level);
        take();
        spammer().Send(GA_EventSpammer::Type::complete);
        Events attribution;
        // rfind at position 0 matches only a prefix, and 12 is the length of "attribution " with
        // its space, so "attribution compl_3" becomes "compl_3".
        for (const std::string& e : take())
            if (e.rfind("attribution ", 0) == 0) attribution.push_back(e.substr(12));
        EXPECT_EQ(attribution, *c.event ? Events{c.event} : Events{});
    }
}

TEST_F(AnalyticsTest, DesignEventsByNameAndTheLevelLoadersFail) {
    loadLevel();
    store.setInt("level", 4);
    // Events sent by name arrive unchanged, without the scene's name in front.
    spammer().Send("workshopBuy 3");
    spammer().Send(std::string("openShop"));
    // Restart reports the failure itself: the design event first, then the progression event with
    // the profile's level 4.
    engine->createObject("levels")->addBehaviour<LevelManager>()->Restart();
    // The flag is static and would carry over into tests that run later in the same process.
    CAMERA_OBJECT::restarted = false;
    EXPECT_EQ(take(),
              (Events{"design workshopBuy 3", "design openShop", "design Level 1 fail", "fail int level 4"}));
}

TEST_F(AnalyticsTest, ProgressStepsAtTenthsOfTheWayToTheFinish) {
    struct Case {
        Vec3 finish;
        bool horizontal;
        float first, ninth; // thresholds of steps 1 and 9
        Vec3 direction;     // the way the vehicle travels
        const char* why;
    };
    // The finish is moved by 5 towards lower values if positive and towards higher ones if not,
    // then split into tenths. For 100 that gives 95, so step 1 lies at 9.5 and step 9 at 85.5; for
    // -80 it gives -75, with -7.5 and -67.5.
    for (const Case& c :
         {Case{{100, 0, 0}, true, 9.5f, 85.5f, {1, 0, 0}, "finish ahead on x, pulled to 95"},
          Case{{-80, 0, 0}, true, -7.5f, -67.5f, {-1, 0, 0}, "finish behind on x, pulled to -75"},
          Case{{0, 60, 0}, false, 5.5f, 49.5f, {0, 1, 0}, "a vertical level tests y"}}) {
        SCOPED_TRACE(c.why);
        finish = c.finish;
        horizontal = c.horizontal;
        // The previous case left the vehicle far out; without one, no step can fire while the
        // scene reloads.
        vehicle = std::nullopt;
        loadLevel();
        EXPECT_NEAR(spammer().checkPoints[0], c.first, 1e-4);
        EXPECT_NEAR(spammer().checkPoints[8], c.ninth, 1e-4);
        take();
        // Drive towards the finish a unit a frame, recording where each step fired.
        std::vector<std::pair<int, float>> fired; // step, distance travelled
        // The thresholds lie at least 5.5 apart, so moving one unit a frame crosses at most one of
        // them at a time. The drive runs beyond the finish to show that no tenth step follows.
        for (float d = 0; d <= 100; d += 1) {
            vehicle = c.direction * d;
            const size_t before = events.size();
            frame();
            if (events.size() > before) fired.emplace_back(spammer().currentStep, d);
        }
        ASSERT_EQ(fired.size(), 9u);
        for (int s = 1; s <= 9; ++s) {
            EXPECT_EQ(fired[s - 1].first, s);
            // Thresholds are negative when the finish lies behind, while the distance always
            // counts up, so the two are compared by size. A threshold of 9.5 must fire at distance
            // 10, the first whole unit beyond it.
            const float threshold = std::abs(spammer().checkPoints[s - 1]);
            EXPECT_GT(fired[s - 1].second, threshold) << "step " << s << " only once past";
            EXPECT_LE(fired[s - 1].second, threshold + 1) << "step " << s << " at the first frame past";
        }
        EXPECT_EQ(events.front(), "design Level 1 step1");
        EXPECT_EQ(events.back(), "design Level 1 step9");
    }
}

TEST_F(AnalyticsTest, AJumpAheadReportsTheMissedStepsOneAFrameAndNeverAgain) {
    finish = Vec3{100, 0, 0};
    loadLevel();
    take();
    // Far beyond all nine thresholds, so only the limit of one step a frame spreads the events
    // out.
    vehicle = Vec3{200, 0, 0};
    Events perFrame;
    for (int n = 0; n < 12; ++n) {
        frame();
        const Events sent = take();
        ASSERT_LE(sent.size(), 1u) << "at most one step a frame";
        perFrame.push_back(sent.empty() ? "" : sent.front());
    }
    EXPECT_EQ(perFrame,
              (Events{"design Level 1 step1", "design Level 1 step2", "design Level 1 step3",
                      "design Level 1 step4", "design Level 1 step5", "design Level 1 step6",
                      "design Level 1 step7", "design Level 1 step8", "design Level 1 step9", "", "", ""}));
    // Going back and passing the thresholds again must send nothing, because the step counter does
    // not fall with the position.
    vehicle = Vec3{0, 0, 0};
    frames(3);
    vehicle = Vec3{200, 0, 0};
    frames(3);
    EXPECT_TRUE(take().empty()) << "steps never repeat in one scene";

    // The vehicle is taken away for the load, or step 1 could be sent during loadLevel and be
    // thrown away by take.
    vehicle = std::nullopt;
    loadLevel();
    take();
    vehicle = Vec3{200, 0, 0};
    frame();
    EXPECT_EQ(take(), Events{"design Level 1 step1"}) << "a reload starts again from 0";
}

TEST_F(AnalyticsTest, AFinishAtTheOriginCountsAsNotPositive) {
    // F' = 5 and "past" means below: a vehicle at the origin is past every threshold at once.
    finish = Vec3{0, 0, 0};
    vehicle = Vec3{0, 0, 0};
    loadLevel();
    EXPECT_NEAR(spammer().checkPoints[0], 0.5f, 1e-5);
    EXPECT_NEAR(spammer().checkPoints[8], 4.5f, 1e-5);
    // At one step a frame, nine frames reach step 9 even if loadLevel has sent none; if it has
    // sent one, the counter still stops at 9.
    frames(9);
    EXPECT_EQ(spammer().currentStep, 9);
}

TEST_F(AnalyticsTest, NoStepsWithoutAVehicleOrAFinish) {
    struct Case {
        std::optional<Vec3> finish, vehicle;
        const char* why;
    };
    // Each case supplies just one of the two. The vehicle at 200 would be past the thresholds of a
    // finish at 100, so the missing finish alone holds the steps back.
    for (const Case& c : {Case{Vec3{100, 0, 0}, std::nullopt, "no Vehicle.me"},
                          Case{std::nullopt, Vec3{200, 0, 0}, "no finish on the first frame"}}) {
        SCOPED_TRACE(c.why);
        finish = c.finish;
        vehicle = c.vehicle;
        loadLevel();
        take();
        // Five frames leave room for several steps, and both the event list and the counter must
        // show none.
        frames(5);
        EXPECT_TRUE(take().empty());
        EXPECT_EQ(spammer().currentStep, 0);
    }
}

} // namespace
} // namespace game::test
