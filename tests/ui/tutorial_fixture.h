// A headless engine for the tutorial fingers and the road hints: a fresh profile, physics, the
// level controller on the main camera with the in-play panel, and a vehicle of one free-flying rigid
// body. Objects are made from JSON text, as the scenes author them.
#pragma once

#include "app/game_main.h"
#include "level/camera_object.h"
#include "level/play_controls.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "services/services.h"
#include "support/game_statics.h"
#include "ui/finger_controller.h"
#include "ui/hard_hint.h"
#include "vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {

struct TutorialTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    CAMERA_OBJECT* level = nullptr;
    SceneObject* gameUi = nullptr;

    TutorialTest() {
        sm::log::setQuiet(true);
        app::registerTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("level", 1);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        sm::services::Services::current().replace(std::make_unique<RecordingHaptics>());
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
        sm::installPhysics(*engine);
        SceneObject* camera = engine->createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->addBehaviour<sm::Camera>();
        level = camera->addBehaviour<CAMERA_OBJECT>();
        gameUi = engine->createObject("game_UI_canvas");
        level->game_UI_canvas = gameUi;
    }
    ~TutorialTest() override { finishGameTest(engine, {}); }

    SceneObject* build(const std::string& json, bool asTemplate = false) {
        std::string error;
        SceneObject* o = sm::Content::buildFromText(json, "test", error, asTemplate);
        EXPECT_TRUE(o) << error;
        return o;
    }

    // The vehicle: a body without gravity that keeps the velocity it is given.
    sm::RigidBody* vehicle(Vec3 position, Vec3 velocity) {
        SceneObject* v = build(R"({"name": "vehicle", "behaviours": [
            {"type": "RigidBody", "useGravity": false, "drag": 0},
            {"type": "SphereCollider", "radius": 0.5}]})");
        v->transform().setPosition(position);
        Vehicle::me = v;
        auto* rb = v->getBehaviour<sm::RigidBody>();
        rb->setVelocity(velocity);
        return rb;
    }

    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

} // namespace game::test
