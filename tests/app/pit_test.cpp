// A car dropped into the pit of level 1 loses the level: the water fails it and the lose panel shows.
#include "app/game_main.h"
#include "level/camera_object.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/pointer_picker.h"
#include "services/services.h"
#include "vehicle/vehicle.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace sm;

TEST(LevelOne, ACarDroppedIntoThePitLoses) {
    app::registerTypes();
    PrefsStore store;
    ASSERT_TRUE(store.open(":memory:").ok);
    store.setInt("level", 1); // a first launch's progress: level 1 opens straight into drawing
    PrefsStore::setCurrent(&store);
    services::Services::install(std::make_unique<services::Services>());
    {
        Engine engine;
        std::string error;
        ASSERT_TRUE(Content::open(TEST_CONTENT_DIR, error)) << error;
        installPhysics(engine);
        engine.setPointerPicker(makeCameraPicker());
        // The solution's building half: body, wheels and driver, then start; the wheels stay off.
        std::ifstream in(std::string(TEST_LEVELS_DIR) + "/level_1.script");
        std::stringstream text;
        text << in.rdbuf();
        std::string script = text.str();
        script = script.substr(0, script.rfind("down -210 -440") - 5); // drop the wheel button tap
        ASSERT_TRUE(engine.input().parseScript(script, "level_1.script", error)) << error;
        ASSERT_TRUE(engine.scenes().loadFirst(1, error)) << error;
        for (int i = 0; i < 60 * 12 && game::Vehicle::STATUS != "play"; ++i) engine.runFrame();
        ASSERT_EQ(game::Vehicle::STATUS, "play");
        engine.runFrames(30);
        ASSERT_TRUE(game::Vehicle::me);
        game::Vehicle::me->transform().setPosition(Vec3(37.5f, 2, 4)); // over the pit, 36 to 39
        if (auto* rb = game::Vehicle::me->getBehaviour<RigidBody>()) rb->setVelocity(Vec3(0));
        engine.runFrames(60 * 4);
        EXPECT_EQ(game::Vehicle::STATUS, "fail");
        game::CAMERA_OBJECT* scr = game::CAMERA_OBJECT::current();
        ASSERT_NE(scr, nullptr);
        EXPECT_TRUE(scr->lose_UI_canvas && scr->lose_UI_canvas->activeSelf()) << "the lose panel follows the water";
    }
    services::Services::install(nullptr);
    PrefsStore::setCurrent(nullptr);
}

} // namespace
