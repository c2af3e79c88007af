// The drawing screen of a level, built from a small scene file: a main camera with the level
// controller, the result panel holding the vehicle, the drawing surface, the case bar whose cases
// hand out the real driver skins, and the menu panels that hide the joint markers. A fresh engine
// with physics, an in-memory profile and headless services per test; pointer presses go to the
// object the test names (or, with realPicker(), to whatever the camera ray hits).
#pragma once

#include "app/game_main.h"
#include "boot/internet_checker.h"
#include "boot/level_manager.h"
#include "gadgets/full_body_ik.h"
#include "gadgets/joint_sprite.h"
#include "gadgets/ragdoll_controller.h"
#include "gadgets/register_gadget_types.h"
#include "level/camera_object.h"
#include "level/level_seams.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/pointer_picker.h"
#include "services/services.h"
#include "vehicle/drag_controller.h"
#include "vehicle/draw_script.h"
#include "vehicle/draw_tile.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_seams.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game::test {

namespace fs = std::filesystem;
// The test level: the case bar holds one wheel case, so the driver goes into case 1.
inline const char* kLevelScene = R"({"name": "Level 1", "objects": [
  {"name": "Main Camera", "tag": "MainCamera", "position": [0, 2, -14],
   "behaviours": [{"type": "Camera"},
                  {"type": "CAMERA_OBJECT", "result_canvas": "result", "draw_canvas": "draw",
                   "draw_UI_canvas": "cases", "fingerCanvas": "finger", "shop_canvas": "shop",
                   "workshop_canvas": "workshop", "PVP_UI_canvas": "pvp", "spinCanvas": "spin",
                   "lose_UI_canvas": "lose", "game_UI_canvas": "game"}]},
  {"name": "result_canvas", "id": "result", "behaviours": [{"type": "Canvas", "renderMode": "camera", "planeDistance": 5}],
   "children": [{"template": "vehicle", "name": "vehicle", "rotation": [0, 90, 0]}]},
  {"name": "draw_canvas", "id": "draw", "behaviours": [{"type": "Canvas", "renderMode": "camera", "planeDistance": 5.2}],
   "children": [{"template": "draw_surface", "name": "draw_surface"}]},
  {"name": "draw_UI_canvas", "id": "cases", "behaviours": [{"type": "Canvas", "renderMode": "camera", "planeDistance": 4.8}],
   "children": [{"template": "case_bar", "name": "case_bar", "override": {"UI_Controller": {
       "cases": [{"name": "wheel", "amount": 2}, {}, {}, {}],
       "ragdolls": [{"template": "ragdoll_0"}, {"template": "ragdoll_1"}, {"template": "ragdoll_2"},
                    {"template": "ragdoll_3"}, {"template": "ragdoll_4"}, {"template": "ragdoll_5"},
                    {"template": "ragdoll_6"}, {"template": "ragdoll_7"}, {"template": "ragdoll_8"}]}}}]},
  {"name": "finger_canvas", "id": "finger", "behaviours": [{"type": "Canvas", "renderMode": "camera", "planeDistance": 4.6}]},
  {"name": "shop", "id": "shop", "active": false}, {"name": "workshop", "id": "workshop", "active": false},
  {"name": "pvp", "id": "pvp", "active": false}, {"name": "spin", "id": "spin", "active": false},
  {"name": "lose", "id": "lose", "active": false}, {"name": "game", "id": "game", "active": false}
]})";

inline constexpr int kDriverCase = 1;

struct DriverTest : ::testing::Test {
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    fs::path dir;
    SceneObject* picked = nullptr; // what the pointer hits, unless realPicker()

    DriverTest() {
        sm::log::setQuiet(true);
        app::registerTypes();
        registerGadgetTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("level", 2);
        for (const char* tool : {"tool_1", "tool_2", "tool_3", "tool_4", "tool_5"})
            store.setInt(tool, 1);
        store.setInt("skin_item_current", 0);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
        openContent();
        sm::installPhysics(*engine);
        engine->setPointerPicker([this](Vec2) { return picked; });
    }

    ~DriverTest() override {
        finishGameTest(engine, dir);
    }

    // A content folder with the test level, the game's layers, the vehicle templates, the driver
    // skins and their materials.
    void openContent() {
        std::string pattern = (fs::temp_directory_path() / "sm-gadgets-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        fs::create_directories(dir / "materials");
        const fs::path content(CONTENT_DIR);
        for (const char* name :
             {"vehicle", "piece_sphere", "piece_cylinder", "wheel_1", "wheel_2", "wheel_3", "wheel_4",
              "wheel_5", "wheel_shell", "vfx_attach", "draw_surface", "case_bar"})
            fs::copy_file(content / "templates" / (std::string(name) + ".json"),
                          dir / "templates" / (std::string(name) + ".json"));
        for (const auto& e : fs::directory_iterator(content / "templates"))
            for (const char* kind : {"ragdoll_", "firework_", "umbrella_", "propeller_"})
                if (e.path().filename().string().rfind(kind, 0) == 0)
                    fs::copy_file(e.path(), dir / "templates" / e.path().filename());
        for (const auto& e : fs::directory_iterator(content / "materials"))
            if (e.path().filename().string().rfind("ragdoll_", 0) == 0)
                fs::copy_file(e.path(), dir / "materials" / e.path().filename());
        fs::copy_file(content / "layers.json", dir / "layers.json");
        std::ofstream(dir / "build.json") << R"({"scenes": ["level"]})";
        std::ofstream(dir / "scenes/level.json") << kLevelScene;
        std::string error;
        ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
    }

    // --- the level ---
    void loadLevel() {
        std::string error;
        ASSERT_TRUE(engine->scenes().loadFirst(0, error)) << error;
        Vehicle::STATUS = "draw";
        frames(1);
    }
    CAMERA_OBJECT* level() const { return CAMERA_OBJECT::current(); }
    Vehicle* vehicle() const { return Vehicle::current(); }
    UI_Controller* bar() const { return UI_Controller::current(); }
    DrawScript* drawing() const { return engine->findBehaviour<DrawScript>(); }
    SceneObject* caseButton(int i) const {
        return &bar()->transform().child(static_cast<size_t>(i)).object();
    }
    // A menu panel of the level controller: "shop", "workshop", "pvp" or "spin".
    SceneObject* panel(const std::string& name) const {
        CAMERA_OBJECT* l = level();
        const Ref<SceneObject>& p = name == "shop"       ? l->shop_canvas
                                    : name == "workshop" ? l->workshop_canvas
                                    : name == "pvp"      ? l->PVP_UI_canvas
                                                         : l->spinCanvas;
        return p.get();
    }
    SceneObject* driverObject() const { return vehicle() ? vehicle()->ragdollToDeleteOnSave.get() : nullptr; }
    RagdollController* driver() const {
        SceneObject* d = driverObject();
        return d ? d->getBehaviour<RagdollController>() : nullptr;
    }

    // --- pointer, in drawing units ---
    void realPicker() { engine->setPointerPicker(sm::makeCameraPicker()); }
    void feed(sm::InputEvent::Kind kind, float z, float y) {
        engine->input().feed(sm::InputEvent{kind, engine->input().canvasToPixel(Vec2{z, y}), {}});
    }
    void press(SceneObject* target, float z, float y) {
        picked = target;
        feed(sm::InputEvent::Kind::Down, z, y);
        engine->runFrame();
    }
    void moveTo(float z, float y) {
        feed(sm::InputEvent::Kind::Move, z, y);
        frames(2);
    }
    void release(float z, float y) {
        feed(sm::InputEvent::Kind::Up, z, y);
        engine->runFrame();
    }
    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // Draws a straight stroke from (z0, y) to (z1, y).
    void stroke(float z0, float z1, float y, float step = 30) {
        press(&drawing()->object(), z0, y);
        for (float z = z0 + step; z <= z1 + 0.01f; z += step)
            moveTo(z, y);
        release(z1, y);
    }
    // Takes the driver out of its case and drops it with its root at (z, y).
    RagdollController* dropDriver(float z, float y) {
        press(caseButton(kDriverCase), z, y);
        moveTo(z, y);
        release(z, y);
        return driver();
    }
    // A body along y = -100 with the driver sitting on it: hips and feet touch, hands are free.
    RagdollController* seatedDriver() {
        stroke(-200, 200, -100);
        RagdollController* rc = dropDriver(0, -70);
        frames(3);
        return rc;
    }
    // Drags a fixer handle of the placed driver to (z, y) and lets it go.
    void dragFixer(SceneObject* fixer, float z, float y) {
        press(fixer, z, y);
        moveTo(z, y);
        release(z, y);
    }
    // Start pressed: snapshot, activation, and the three frames until play.
    void startPlay() {
        level()->SaveVehicle();
        Vehicle::STATUS = "waitForPlay";
        vehicle()->Activate();
        frames(3);
    }

    // A point of the pod in drawing units (z, y).
    Vec2 drawingPoint(const SceneObject& o) const {
        const Vec3 p = vehicle()->pod->transform().inverseTransformPoint(o.transform().position());
        return {p.z, p.y};
    }
};

} // namespace game::test
