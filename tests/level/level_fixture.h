// A level scene in miniature: a main camera with the level controller and the camera rig, its
// panels, a finish and a stand-in vehicle object, on a fresh engine with an in-memory profile.
#pragma once

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "level/follow_script.h"
#include "platform/engine.h"
#include "platform/prefs/prefs_store.h"
#include "services/services.h"
#include "vehicle/vehicle.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

namespace game::test {

// The constructor wires everything and, unless told otherwise, runs one frame. The scene owns the
// process-wide store and services while it lives, so use one scene at a time.
struct LevelScene {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    CAMERA_OBJECT* scr = nullptr;
    FollowScript* rig = nullptr;
    sm::SceneObject* finish = nullptr;
    sm::SceneObject* car = nullptr;

    // Pass start = false to change the scene before its first frame. Level 2 begins with the
    // preview, while level 1 and duels go straight to drawing.
    explicit LevelScene(int level = 2, bool start = true, bool pvp = false) {
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("level", level);
        store.setInt("levelPVP", 1);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        engine = std::make_unique<sm::Engine>();
        // Has to come before PVP and Vehicle::me are set, or it could wipe them.
        resetGameStatics();
        LevelManager::PVP = pvp;
        sm::SceneObject* cam = engine->createObject("Main Camera");
        cam->setTag("MainCamera");
        sm::SceneObject* panels = engine->createObject("Panels");
        auto panel = [&](const char* name) {
            sm::SceneObject* p = engine->createObject(name, &panels->transform());
            // Panels begin hidden, so one found active was opened by the code under test.
            p->setActive(false);
            return sm::Ref<sm::SceneObject>(p);
        };
        scr = cam->addBehaviour<CAMERA_OBJECT>();
        scr->win_UI_canvas = panel("win");
        scr->lose_UI_canvas = panel("lose");
        scr->skip_UI_canvas = panel("skip");
        scr->winPVP_UI_canvas = panel("winPVP");
        scr->losePVP_UI_canvas = panel("losePVP");
        scr->game_UI_canvas = panel("game");
        scr->draw_canvas = panel("draw");
        scr->result_canvas = panel("result");
        scr->fingerCanvas = panel("finger");
        scr->draw_UI_canvas = panel("cases");
        rig = cam->addBehaviour<FollowScript>();
        finish = engine->createObject("Finish");
        finish->transform().setPosition(sm::Vec3(30, 0, 4));
        scr->finish = finish;
        car = engine->createObject("Car");
        Vehicle::me = car;
        // Comes last, when the panels, the finish and the car are in place for the first frame.
        if (start) engine->runFrame();
    }
    ~LevelScene() {
        // The engine goes first, while the services and the store are still installed for whatever
        // its objects do on the way out.
        engine.reset();
        sm::services::Services::install(nullptr);
        sm::PrefsStore::setCurrent(nullptr);
    }
    // 60 frames to the second, rounded to the nearest: 3.2 s gives 192.
    void runSeconds(double s) { engine->runFrames(static_cast<uint64_t>(s * 60 + 0.5)); }
};

} // namespace game::test
