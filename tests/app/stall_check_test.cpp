// The stall check on a panel in miniature: a camera canvas in front of the main camera with one
// button, the physics world the presses are picked through, and whatever else the case adds.
#include "app/stall_check.h"

#include "boot/level_manager.h"
#include "platform/engine.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/render_types.h"
#include "ui/button_impact.h"
#include "vehicle/vehicle.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

namespace app {
namespace {

using namespace sm;

struct Panel {
    std::unique_ptr<Engine> engine;
    SceneObject* button = nullptr;

    Panel() {
        registerRenderTypes();
        registerPhysicsTypes();
        engine = std::make_unique<Engine>();
        game::test::resetGameStatics();
        installPhysics(*engine);
        engine->setPointerPicker(makeCameraPicker());
        SceneObject* cam = engine->createObject("Main Camera");
        cam->setTag("MainCamera");
        cam->addBehaviour<Camera>();
        SceneObject* canvas = engine->createObject("offer_canvas");
        Canvas* c = canvas->addBehaviour<Canvas>();
        c->renderMode = CanvasMode::Camera;
        c->planeDistance = 2;
        button = engine->createObject("accept", &canvas->transform());
        button->transform().setLocalPosition({0, -20, 0});
        button->addBehaviour<BoxCollider>()->setSize({300, 120, 2});
        button->addBehaviour<game::ButtonImpact>();
    }
    ~Panel() { engine.reset(); }

    // Runs up to `seconds` of frames with the check on; the line it ended with, or "".
    std::string run(double seconds, double limit = 1.0) {
        StallCheck check(limit);
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            engine->runFrame();
            if (const auto line = check.afterFrame(*engine)) return *line;
        }
        return {};
    }
};

TEST(StallCheck, FiresOnlyWhenNothingCanBePressedAndNothingMoves) {
    struct Case {
        const char* what;
        bool buttonShown;
        bool bodyFalls;   // a body falls through the scene meanwhile
        bool duelInPlay;  // a duel's play, where a tap anywhere punches
        bool paused;      // a full-window ad holds the game still and runs out on its own
        bool stalls;
    };
    for (const Case& c : {Case{"a panel whose button takes presses", true, false, false, false, false},
                          Case{"a panel without a button that takes presses", false, false, false, false, true},
                          Case{"the same while a body falls", false, true, false, false, false},
                          Case{"the same in a duel's play", false, false, true, false, false},
                          Case{"the same under a full-window ad", false, false, false, true, false}}) {
        SCOPED_TRACE(c.what);
        Panel p;
        p.button->setActive(c.buttonShown);
        if (c.bodyFalls) {
            SceneObject* ball = p.engine->createObject("ball");
            ball->addBehaviour<SphereCollider>();
            ball->addBehaviour<RigidBody>();
        }
        game::LevelManager::PVP = c.duelInPlay;
        if (c.duelInPlay) game::Vehicle::STATUS = "play";
        p.engine->setPaused(c.paused);
        EXPECT_EQ(!p.run(3).empty(), c.stalls);
    }
}

TEST(StallCheck, TheLineNamesTheOpenPanelsAndTheLastInputAfterTheLimit) {
    Panel p;
    p.button->setActive(false);
    p.engine->input().feed({InputEvent::Kind::Down, p.engine->input().canvasToPixel({0, -20}), {}});
    p.engine->runFrame();
    const double pressedAt = Time::timeAsDouble();
    const std::string line = p.run(5, 2.0);
    ASSERT_FALSE(line.empty());
    EXPECT_NE(line.find("open panels: offer_canvas"), std::string::npos) << line;
    EXPECT_NE(line.find("last input: 0.00 down 0 -20"), std::string::npos) << line;
    // Stuck from the first look after the press, ended once the limit has passed.
    EXPECT_NEAR(Time::timeAsDouble() - pressedAt, 2.1, 0.15) << line;
}

} // namespace
} // namespace app
