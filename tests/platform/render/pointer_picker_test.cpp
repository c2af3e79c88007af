// Press, release and leave hooks through the camera ray and the physics world's ray cast.
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/pointer_picker.h"
#include "platform/render/render_types.h"
#include "platform/scene_object.h"

#include <gtest/gtest.h>

namespace sm {
namespace {

// The log that Tap writes and the tests compare: one "name.hook" entry per call, in call order.
// Comparing the whole vector checks the order and also that no other object got a hook. It is a
// static shared by all tests in the process, so it has to be cleared before each run.
std::vector<std::string>& hooks() {
    static std::vector<std::string> h;
    return h;
}

// Has to sit on the same object as the collider, since it logs the name of its own object and the
// tests read that name as the object that was hit.
class Tap : public Behaviour {
public:
    void onPress() override { hooks().push_back(object().name() + ".press"); }
    void onRelease() override { hooks().push_back(object().name() + ".release"); }
    void onPointerLeave() override { hooks().push_back(object().name() + ".leave"); }
};

// The constructor only registers types and clears the log. The scene is built by setUp, which is
// not gtest's SetUp: nothing calls it automatically, and each test must call it with the window
// size it wants before using engine or canvas.
struct Picking : ::testing::Test {
    Picking() {
        registerRenderTypes();
        registerPhysicsTypes();
        hooks().clear();
    }
    void setUp(int w, int h) {
        engine = std::make_unique<Engine>();
        installPhysics(*engine);
        engine->setPointerPicker(makeCameraPicker());
        engine->input().setScreenSize(w, h);
        SceneObject* cam = engine->createObject("Main Camera");
        cam->setTag("MainCamera");
        // The camera is moved and tilted on purpose: a picking ray that ignored its position or
        // rotation would miss the boxes on the canvas, which is placed 5 units from this camera.
        cam->transform().setLocalPosition({2, 6, -12});
        cam->transform().setLocalEulerAngles({20, -10, 0});
        cam->addBehaviour<Camera>();
        canvas = engine->createObject("result_canvas");
        Canvas* c = canvas->addBehaviour<Canvas>();
        c->renderMode = CanvasMode::Camera;
        c->planeDistance = 5;
        c->updateLayout();
    }
    SceneObject* overlay(const std::string& name, int sortingOrder = 0) {
        SceneObject* o = engine->createObject(name);
        o->setLayer(Layers::index("UI"));
        Canvas* c = o->addBehaviour<Canvas>();
        c->renderMode = CanvasMode::Overlay;
        c->sortingOrder = sortingOrder;
        c->updateLayout();
        return o;
    }
    // A thin box of `size` canvas units on the canvas at `at`, `depth` units toward the camera.
    SceneObject* box(const std::string& name, Vec2 at, float size, float depth = 0,
                     const std::string& layer = "Default", SceneObject* on = nullptr) {
        // Without `on`, the box goes on the camera canvas. Nearer the camera means a smaller local
        // z, hence the minus sign: depth 100 puts the box at z = -100.
        SceneObject* o = engine->createObject(name, &(on ? on : canvas)->transform());
        o->transform().setLocalPosition({at.x, at.y, -depth});
        o->setLayer(Layers::index(layer));
        o->addBehaviour<BoxCollider>()->setSize({size, size, 1});
        o->addBehaviour<Tap>();
        return o;
    }
    // Takes canvas units, with (0, 0) in the middle of the screen, and converts them to pixels for
    // the current window, so one test point fits every size. Each event gets a frame of its own,
    // so its hooks are in the log when this returns.
    void pointer(InputEvent::Kind kind, Vec2 canvasPoint) {
        engine->input().feed({kind, engine->input().canvasToPixel(canvasPoint), {}});
        engine->runFrame();
    }
    std::unique_ptr<Engine> engine;
    // Set by each setUp call. After engine.reset() it still points into the old scene, so it must
    // not be used until setUp has run again.
    SceneObject* canvas = nullptr;
};

TEST_F(Picking, PressOnACameraCanvasObjectAtPlaneDistanceFiveReachesItAtEveryWindowSize) {
    struct Size {
        int w, h;
        const char* why;
    };
    for (const Size& s :
         {Size{450, 800, "default window"}, Size{1000, 1000, "square"}, Size{375, 667, "odd height"}}) {
        SCOPED_TRACE(s.why);
        // Destroys the old engine before the new one is built. The assignment in setUp alone would
        // construct the second engine while the first still existed.
        engine.reset();
        hooks().clear();
        setUp(s.w, s.h);
        // The wheel covers x from -220 to -180 and the glove from -170 to -130, which leaves a gap
        // 10 units wide. The press at x = -175 falls in its middle and must log nothing.
        box("wheel", {-200, -100}, 40);
        box("glove", {-150, -100}, 40);
        engine->runFrame();
        pointer(InputEvent::Kind::Down, {-200, -100});
        pointer(InputEvent::Kind::Up, {-200, -100});
        // This is (-133, -83), 3 units inside the glove's corner at (-130, -80), so even a small
        // error in scale or offset would miss.
        pointer(InputEvent::Kind::Down, {-150 + 17, -100 + 17}); // near the glove's corner, still inside
        pointer(InputEvent::Kind::Up, {-150 + 17, -100 + 17});
        pointer(InputEvent::Kind::Down, {-175, -100}); // the gap between them
        pointer(InputEvent::Kind::Up, {-175, -100});
        EXPECT_EQ(hooks(),
                  (std::vector<std::string>{"wheel.press", "wheel.release", "glove.press", "glove.release"}));
    }
}

TEST_F(Picking, ButtonsOnEveryKindOfCanvasTakeTheirPressesAtEveryWindowSize) {
    struct Case {
        CanvasMode mode;
        int w, h;
        const char* why;
    };
    for (const Case& k : {Case{CanvasMode::Camera, 450, 800, "camera canvas, default window"},
                          Case{CanvasMode::Overlay, 450, 800, "overlay canvas, default window"},
                          Case{CanvasMode::Overlay, 720, 1280, "overlay canvas, headless size"},
                          Case{CanvasMode::Overlay, 1000, 1000, "overlay canvas, square"},
                          Case{CanvasMode::Overlay, 375, 667, "overlay canvas, odd height"}}) {
        SCOPED_TRACE(k.why);
        engine.reset();
        hooks().clear();
        setUp(k.w, k.h);
        SceneObject* panel = k.mode == CanvasMode::Overlay ? overlay("PVP_UI_canvas") : canvas;
        // The duel offer's two buttons: 380 x 110 units, one above the other.
        auto button = [&](const std::string& name, Vec2 at) {
            // The x range is -190 to 190 for both. At y = -20 accept covers -75 to 35, and at y =
            // -160 decline covers -215 to -105, so the gap between them runs from -105 to -75.
            SceneObject* o = engine->createObject(name, &panel->transform());
            o->transform().setLocalPosition({at.x, at.y, 0});
            o->setLayer(Layers::index("UI"));
            o->addBehaviour<BoxCollider>()->setSize({380, 110, 2});
            o->addBehaviour<Tap>();
        };
        button("accept", {0, -20});
        button("decline", {0, -160});
        engine->runFrame();
        // The corner points lie 5 units inside the edges: (185, 30) in accept and (-185, -210) in
        // decline. The points (0, -90) and (0, 300) hit neither button and must add nothing to the
        // log.
        for (Vec2 at : {Vec2{0, -20}, Vec2{185, 30}, Vec2{0, -90}, Vec2{-185, -210}, Vec2{0, 300}}) {
            pointer(InputEvent::Kind::Down, at);
            pointer(InputEvent::Kind::Up, at);
        }
        EXPECT_EQ(hooks(), (std::vector<std::string>{"accept.press", "accept.release", "accept.press",
                                                     "accept.release", "decline.press", "decline.release"}))
            << "centre and corner of the accept button, the gap, the decline button's corner, off both";
    }
}

TEST_F(Picking, OverlaysCoverTheScreenCanvasAndTheHighestSortingOrderIsOnTop) {
    setUp(450, 800);
    box("draw_button", {0, 0}, 200, 0, "UI");
    SceneObject* low = overlay("panel");
    SceneObject* high = overlay("splash", 50);
    box("panel_button", {0, 0}, 100, 0, "UI", low);
    box("splash_button", {60, 0}, 60, 0, "UI", high);
    engine->runFrame();
    // On the x axis draw_button covers -100 to 100, panel_button -50 to 50 and splash_button 30 to
    // 90. So 80 lies over splash and draw, -30 over panel and draw, and -90 over draw alone; in
    // the first two the overlay's button must take the press.
    for (Vec2 at : {Vec2{80, 0}, Vec2{-30, 0}, Vec2{-90, 0}}) {
        pointer(InputEvent::Kind::Down, at);
        pointer(InputEvent::Kind::Up, at);
    }
    // With its canvas inactive, panel_button must no longer block: the same point, x = -30, now
    // reaches draw_button beneath it.
    low->setActive(false);
    pointer(InputEvent::Kind::Down, {-30, 0});
    pointer(InputEvent::Kind::Up, {-30, 0});
    EXPECT_EQ(hooks(), (std::vector<std::string>{"splash_button.press", "splash_button.release",
                                                 "panel_button.press", "panel_button.release",
                                                 "draw_button.press", "draw_button.release",
                                                 "draw_button.press", "draw_button.release"}));
}

TEST_F(Picking, OverlayAndWorldCollidersNeverStandInForEachOther) {
    // An overlay's colliders stand in pixel space, which is also a place in the world.
    setUp(720, 1280);
    SceneObject* panel = overlay("panel");
    box("button", {0, 0}, 100, 0, "UI", panel);  // pixels 310..410 x 590..690
    box("right", {300, 0}, 100, 0, "UI", panel); // pixels 610..710 x 590..690
    // A world crate right in front of the button's pixels must not take the button's press.
    SceneObject* crate = engine->createObject("crate");
    // The crate spans 340 to 380 by 620 to 660, right around (360, 640), the pixel that canvas
    // point (0, 0) maps to in this window.
    crate->transform().setLocalPosition({360, 640, -50});
    crate->addBehaviour<BoxCollider>()->setSize({40, 40, 40});
    crate->addBehaviour<Tap>();
    engine->runFrame();
    pointer(InputEvent::Kind::Down, {0, 0});
    pointer(InputEvent::Kind::Up, {0, 0});
    // A camera looking straight at the right button's pixels in the world: a press in the middle of
    // the screen, where the right button is not drawn, presses nothing.
    crate->setActive(false);
    // With the crate and this button both inactive, the right button's collider is the only one
    // left that a press could wrongly hit.
    panel->transform().find("button")->object().setActive(false);
    // The camera now faces (660, 640), the centre of the right button's collider, so a world ray
    // through the middle of the screen would run into it. On screen that button starts at pixel
    // 610, while the press lands at 360, so no hook may fire.
    Camera::main()->transform().setLocalPosition({660, 640, -300});
    Camera::main()->transform().setLocalEulerAngles({0, 0, 0});
    engine->runFrame();
    pointer(InputEvent::Kind::Down, {0, 0});
    pointer(InputEvent::Kind::Up, {0, 0});
    EXPECT_EQ(hooks(), (std::vector<std::string>{"button.press", "button.release"}));
}

TEST_F(Picking, NearestColliderWinsAndIgnoreRaycastIsLookedThrough) {
    setUp(450, 800);
    box("panel", {0, 0}, 200);
    box("hint", {0, 0}, 60, 100, "Ignore Raycast");
    engine->runFrame();
    pointer(InputEvent::Kind::Down, {0, 0});
    pointer(InputEvent::Kind::Up, {0, 0});
    // Added after the last frame and, at depth 150, in front of both the panel and the hint, so
    // the next press must go to it and no longer to the panel.
    box("cover", {0, 0}, 60, 150);
    pointer(InputEvent::Kind::Down, {0, 0});
    EXPECT_EQ(hooks(), (std::vector<std::string>{"panel.press", "panel.release", "cover.press"}))
        << "the hint in front is on Ignore Raycast; a cover made since the last frame is seen at once";
}

TEST_F(Picking, DraggingOffTheObjectSendsLeaveOnceAndReleaseStillGoesToIt) {
    setUp(450, 800);
    box("button", {0, 0}, 100);
    engine->runFrame();
    pointer(InputEvent::Kind::Down, {0, 0});
    // The button ends at 50, so (300, 300) is off it and brings the leave. The second move is
    // still outside and must not repeat it, and the release goes to the button that was pressed,
    // although the pointer is no longer over it.
    pointer(InputEvent::Kind::Move, {300, 300});
    pointer(InputEvent::Kind::Move, {310, 300});
    pointer(InputEvent::Kind::Up, {310, 300});
    EXPECT_EQ(hooks(), (std::vector<std::string>{"button.press", "button.leave", "button.release"}));
}

TEST_F(Picking, NoCameraPicksNothing) {
    setUp(450, 800);
    box("button", {0, 0}, 100);
    // Disabling the only camera leaves nothing to cast a ray from, so a press at the button's
    // centre must pass quietly and log no hook.
    Camera::main()->setEnabled(false);
    pointer(InputEvent::Kind::Down, {0, 0});
    EXPECT_TRUE(hooks().empty());
}

} // namespace
} // namespace sm
