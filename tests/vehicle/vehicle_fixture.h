// A drawing screen in miniature: a fresh engine with physics, an in-memory profile, headless services
// with a recording haptics service, a scratch content folder holding the vehicle templates, and a
// level controller on the main camera with the result, drawing, case-bar and finger canvases, the
// vehicle in the result canvas, the drawing surface and the case bar. Pointer presses go to the
// object the test names.
#pragma once

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "boot/level_manager.h"
#include "gadgets/firework.h"
#include "gadgets/ragdoll_controller.h"
#include "gadgets/register_gadget_types.h"
#include "level/camera_object.h"
#include "level/follow_script.h"
#include "level/register_level_types.h"
#include "platform/audio/audio.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/log.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/material.h"
#include "platform/render/render_types.h"
#include "services/services.h"
#include "ui/register_feedback_types.h"
#include "vehicle/case_button.h"
#include "vehicle/draw_script.h"
#include "vehicle/draw_tile.h"
#include "vehicle/register_vehicle_types.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_seams.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace game::test {

namespace fs = std::filesystem;
using sm::services::HapticPreset;

// Builds a small running drawing screen for each test and drives it the way a player would. The
// constructor prepares settings, services, the engine and a scratch content folder; buildLevel
// then creates the camera, canvases, vehicle, drawing surface and case bar, and must run before a
// test uses those pointers. The pointer helpers feed input events and run frames, so the game
// reacts through its own ticks, and the query helpers read the resulting object tree. Much of the
// game's state is static, so the constructor resets it and the destructor passes the engine and
// folder to finishGameTest.
struct VehicleTest : ::testing::Test {
    // Declared before the engine, so it is destroyed after it. setCurrent keeps this object's
    // address, so it has to outlive whatever reads settings through it.
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    // Not owned: the installed Services hold the object. The pointer is good only until that
    // haptics service is replaced again.
    RecordingHaptics* haptics = nullptr;
    fs::path dir;

    // These pointers stay null until buildLevel fills them. The engine owns the objects, so none
    // of them may be used after it is gone.
    SceneObject* camera = nullptr;
    CAMERA_OBJECT* level = nullptr;
    SceneObject *resultCanvas = nullptr, *drawCanvas = nullptr, *uiCanvas = nullptr, *fingerCanvas = nullptr;
    SceneObject* losePanel = nullptr;
    Vehicle* vehicle = nullptr;
    DrawScript* ds = nullptr;
    UI_Controller* bar = nullptr;
    SceneObject* picked = nullptr; // what the pointer hits


    // The order counts: types are registered before a template that names them is built, the
    // profile is open and current before game code reads it, and the content folder is opened
    // before buildLevel asks for templates.
    VehicleTest() {
        sm::log::setQuiet(true);
        sm::registerPhysicsTypes();
        sm::registerRenderTypes();
        sm::registerAudioTypes();
        registerFeedbackTypes();
        registerLevelTypes();
        registerVehicleTypes();
        registerGadgetTypes();
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return from the enclosing
        // function and do not compile in a constructor.
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        store.setInt("vibro", 1);
        store.setInt("sound", 1);
        // The vehicle reads the level when it is created, and level 13 starts with the umbrella
        // off. Level 2 keeps the ordinary start.
        store.setInt("level", 2);
        for (const char* tool : {"tool_1", "tool_2", "tool_3", "tool_4", "tool_5"})
            store.setInt(tool, 1);
        store.setInt("skin_item_current", 0);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        auto recording = std::make_unique<RecordingHaptics>();
        // The raw pointer is taken before the move below, which leaves `recording` empty.
        haptics = recording.get();
        sm::services::Services::current().replace(std::move(recording));
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
        openContent();
        sm::installPhysics(*engine);
        // The lambda ignores the position and reads `picked` at the moment of the call, so a test
        // changes the target by assigning the field, without installing a new picker.
        engine->setPointerPicker([this](Vec2) { return picked; });
    }

    // The body runs before the members are destroyed, so finishGameTest still gets a living engine
    // and profile.
    ~VehicleTest() override {
        finishGameTest(engine, dir);
    }

    // A content folder with one empty scene, the game's layers and the vehicle templates.
    void openContent() {
        // mkdtemp overwrites the six X characters in place, so it needs a writable string. The
        // resulting name is unique, which keeps tests running at the same time out of each other's
        // folder.
        std::string pattern = (fs::temp_directory_path() / "sm-vehicle-XXXXXX").string();
        dir = ::mkdtemp(pattern.data());
        fs::create_directories(dir / "scenes");
        fs::create_directories(dir / "templates");
        // Names listed here are the fixed set that templ can find besides the gadget files copied
        // below. A test that needs another template has to add it here first.
        for (const char* name :
             {"vehicle", "piece_sphere", "piece_cylinder", "wheel_1", "wheel_2", "wheel_3", "wheel_4",
              "wheel_5", "wheel_shell", "vfx_attach", "draw_surface", "case_bar"})
            fs::copy_file(fs::path(VEHICLE_TEMPLATES_DIR) / (std::string(name) + ".json"),
                          dir / "templates" / (std::string(name) + ".json"));
        // The case bar names the gadget templates of every level.
        for (const auto& e : fs::directory_iterator(VEHICLE_TEMPLATES_DIR))
            for (const char* kind : {"firework_", "umbrella_", "propeller_"})
                if (e.path().filename().string().rfind(kind, 0) == 0)
                    fs::copy_file(e.path(), dir / "templates" / e.path().filename());
        // The game's own layer table is used, because tests look layers up by name, such as
        // "Wheels" or "IgnoreRoad", and compare the indices.
        fs::copy_file(fs::path(CONTENT_DIR) / "layers.json", dir / "layers.json");
        // Each temporary stream closes at the end of its statement, so both files are fully
        // written before Content::open reads them.
        std::ofstream(dir / "build.json") << R"({"scenes": ["level"]})";
        std::ofstream(dir / "scenes/level.json") << R"({"name": "Level 1", "objects": []})";
        std::string error;
        // A failed ASSERT leaves only this method; the constructor carries on after it.
        ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
    }

    SceneObject* templ(const std::string& name) {
        SceneObject* t = sm::Content::templateNamed(name);
        EXPECT_TRUE(t) << name;
        return t;
    }

    SceneObject* canvas(const char* name, float planeDistance) {
        SceneObject* o = engine->createObject(name);
        auto* c = o->addBehaviour<sm::Canvas>();
        c->renderMode = sm::CanvasMode::Camera;
        c->planeDistance = planeDistance;
        return o;
    }

    // The drawing screen, with the case bar's records `cases` (authored before its first frame).
    void buildLevel(std::vector<UI_Controller::Slot> cases = {
                        {"wheel", "", 2, 0}, {"firework", "up", 1, 0}, {}, {}}) {
        camera = engine->createObject("Main Camera");
        camera->setTag("MainCamera");
        camera->transform().setPosition(Vec3{0, 2, -14}); // the player's lane, as in the level scenes
        camera->addBehaviour<sm::Camera>();
        level = camera->addBehaviour<CAMERA_OBJECT>();
        // The distances stack the canvases: finger at 8 is nearest the camera, then the case bar's
        // at 9, the result at 10 and the drawing at 12. Activate later pulls the result canvas to
        // 5.
        resultCanvas = canvas("result_canvas", 10);
        drawCanvas = canvas("draw_canvas", 12);
        uiCanvas = canvas("draw_UI_canvas", 9);
        fingerCanvas = canvas("finger_canvas", 8);
        losePanel = engine->createObject("lose_panel");
        // Starts hidden, so a test can tell a loss by the panel becoming active.
        losePanel->setActive(false);
        level->result_canvas = resultCanvas;
        level->draw_canvas = drawCanvas;
        level->draw_UI_canvas = uiCanvas;
        level->fingerCanvas = fingerCanvas;
        level->lose_UI_canvas = losePanel;
        // Gives each list entries 0 and 1, all of them separate materials.
        for (int i = 0; i < 2; ++i) {
            level->color_A.push_back(std::make_shared<sm::Material>());
            level->color_B.push_back(std::make_shared<sm::Material>());
        }

        SceneObject* v = sm::instantiate(*templ("vehicle"), &resultCanvas->transform());
        // A quarter turn about y lays the vehicle's local z axis along world x. That is why the
        // pointer helpers and the placed pieces use z as the horizontal coordinate.
        v->transform().setLocalEulerAngles(Vec3{0, 90, 0});
        vehicle = v->getBehaviour<Vehicle>();
        ds = sm::instantiate(*templ("draw_surface"), &drawCanvas->transform())->getBehaviour<DrawScript>();
        SceneObject* b = sm::instantiate(*templ("case_bar"), &uiCanvas->transform());
        bar = b->getBehaviour<UI_Controller>();
        // The last two numbers of a record are amount and active_amount: {"wheel", "", 2, 0} has
        // two wheels in stock and none on the car.
        bar->cases = std::move(cases);
        bar->ragdolls = {driverTemplate()};
        bar->fireworks = {gadgetTemplate("firework")};
        bar->gloves = {gadgetTemplate("glove")};
        // Static, so it is set explicitly here, before the first frame lets the new objects tick.
        Vehicle::STATUS = "draw";
        engine->runFrame();
    }

    // A stand-in for a driver skin: placement record, grab collider, two handles, hands and feet, and
    // a RagdollController that knows them (no bones).
    SceneObject* driverTemplate() {
        // The strings in the RagdollController entry refer to the ids of the children below. Tests
        // also search by name: "grab" is looked up with findChild, and gadgets() filters out
        // "hand_fixer" and "leg_fixer", so a renamed child must be renamed there too.
        static const char* text = R"({
          "name": "driver", "tag": "ragdoll",
          "behaviours": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
                         {"type": "ToolScript"},
                         {"type": "RagdollController", "myCollider": "grab", "handFixer": "hand_fixer",
                          "legFixer": "leg_fixer", "leftArm": "leftArm", "rightArm": "rightArm",
                          "leftFoot": "leftFoot", "rightFoot": "rightFoot"}],
          "children": [
            {"name": "grab", "id": "grab", "position": [0, 5, 0],
             "behaviours": [{"type": "SphereCollider", "isTrigger": true, "radius": 20}]},
            {"name": "hand_fixer", "id": "hand_fixer", "behaviours": [{"type": "DragController", "myType": 1}]},
            {"name": "leg_fixer", "id": "leg_fixer", "behaviours": [{"type": "DragController", "myType": 0}]},
            {"name": "leftArm", "id": "leftArm", "position": [0, 40, -10]},
            {"name": "rightArm", "id": "rightArm", "position": [0, 40, 10]},
            {"name": "leftFoot", "id": "leftFoot", "position": [0, -40, -10]},
            {"name": "rightFoot", "id": "rightFoot", "position": [0, -40, 10]}
          ]})";
        std::string error;
        SceneObject* t = sm::Content::buildFromText(text, "driver", error, true);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // A stand-in for a gadget of another kind: tag, placement record and placement collider.
    SceneObject* gadgetTemplate(const std::string& kind) {
        // `kind` is pasted in unescaped as both name and tag, so it must be a plain word. For
        // "glove" the text begins {"name": "glove", "tag": "glove" and the behaviour list ends
        // after ToolScript; "firework" gets one more entry.
        const std::string text = R"({"name": ")" + kind + R"(", "tag": ")" + kind + R"(",
          "behaviours": [{"type": "RigidBody", "isKinematic": true, "useGravity": false},
                         {"type": "SphereCollider", "isTrigger": true, "radius": 0.08},
                         {"type": "ToolScript"})" +
                                 std::string(kind == "firework" ? R"(, {"type": "Firework"})" : "") + "]}";
        std::string error;
        SceneObject* t = sm::Content::buildFromText(text, kind, error, true);
        EXPECT_TRUE(t) << error;
        return t;
    }

    // --- pointer, in drawing units ---
    void feed(sm::InputEvent::Kind kind, float z, float y) {
        // Coordinates are canvas units, converted to the pixels the input expects. Feeding does
        // not advance time: the callers run the frames in which the event takes effect.
        engine->input().feed(sm::InputEvent{kind, engine->input().canvasToPixel(Vec2{z, y}), {}});
    }
    void press(SceneObject* target, float z, float y) {
        // Set before the frame runs so that the press finds it. It stays set after the release, so
        // the moves and the release that follow resolve to the same object.
        picked = target;
        feed(sm::InputEvent::Kind::Down, z, y);
        engine->runFrame();
    }
    // Moves the held pointer and lets at least one physics step sample it.
    void moveTo(float z, float y) {
        feed(sm::InputEvent::Kind::Move, z, y);
        frames(2);
    }
    void release(float z, float y) {
        feed(sm::InputEvent::Kind::Up, z, y);
        engine->runFrame();
    }
    // Takes a piece out of case `i` and drops it at (z, y).
    void drop(int i, float z, float y) {
        // The press lands at the drop point instead of over the button. This works because the
        // picker answers with `picked` whatever the position is.
        press(caseButton(i), z, y);
        moveTo(z, y);
        release(z, y);
    }
    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
    // Counts 60 frames to the second. Adding 0.5 rounds to the nearest frame, so 0.85 s gives 51
    // even if the product comes out slightly under 51.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }

    // --- what is on the vehicle ---
    std::vector<SceneObject*> live(Transform& parent) const {
        std::vector<SceneObject*> out;
        // Destruction is deferred, so a destroyed child can still be listed under its parent until
        // the frame ends. Skipping those gives the answer as of now.
        for (Transform* c : parent.children())
            if (!c->object().isPendingDestroy()) out.push_back(&c->object());
        return out;
    }
    std::vector<SceneObject*> pieces(DrawTile::Type type) const {
        std::vector<SceneObject*> out;
        // Children of the body without a DrawTile are passed over rather than counted.
        for (SceneObject* o : live(vehicle->body->transform()))
            if (auto* t = o->getBehaviour<DrawTile>(); t && t->type == type) out.push_back(o);
        return out;
    }
    std::vector<SceneObject*> gadgets() const {
        auto all = live(vehicle->pod->transform());
        // Relies on the body being the pod's first live child. The driver's two handles are
        // dropped as well, since they are not gadgets in their own right.
        if (!all.empty()) all.erase(all.begin()); // the body
        std::erase_if(all,
                      [](SceneObject* o) { return o->name() == "hand_fixer" || o->name() == "leg_fixer"; });
        return all;
    }
    // Buttons are matched to cases by child order: child i of the bar stands for case i.
    SceneObject* caseButton(int i) const { return &bar->transform().child(static_cast<size_t>(i)).object(); }
    int played(HapticPreset preset) const {
        return static_cast<int>(std::count(haptics->played.begin(), haptics->played.end(), preset));
    }

    // Draws a straight stroke from (z0, y) to (z1, y) in steps of `step` units.
    void stroke(float z0, float z1, float y, float step = 30) {
        press(&ds->object(), z0, y);
        // The 0.01 keeps the last step when adding floats overshoots z1 slightly. From -150 to 150
        // in steps of 30 there are ten moves, at -120, -90 and so on up to 150. Strokes run
        // towards larger z; with z1 below z0 no move is made.
        for (float z = z0 + step; z <= z1 + 0.01f; z += step)
            moveTo(z, y);
        release(z1, y);
    }
};

} // namespace game::test
