// Canvas layout against the shared pointer mapping, and camera rays, without drawing anything.
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/image.h"
#include "platform/render/render_types.h"
#include "platform/render/window.h"
#include "platform/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace sm {
namespace {

// Checks that canvas layout, the pointer mapping in the engine's input and the camera's projection
// agree on where a canvas point lies on screen. The layout tests set a screen size, make a camera
// if the mode needs one, and then make the canvas, because its layout is worked out on creation
// from what exists by then. They compare the resulting world points with pixels over several
// window shapes. The later tests cover camera rays, the choice of the main camera and the step
// from window points to pixels.
struct Size {
    int w, h;
    const char* why;
};
// The reference canvas is 720 by 1280, or 0.5625 wide for its height. 1080 by 2340 is 0.46, so
// width runs out first; 768 by 1024 is 0.75, so height does. 375 by 667 is 0.5622, only just
// narrower than the reference.
const Size kSizes[] = {{450, 800, "default window, 9:16"}, {1080, 2340, "9:19.5 phone, the width limits"},
                       {768, 1024, "3:4, the height limits"}, {1280, 720, "16:9 landscape"},
                       {375, 667, "odd sizes"}};
// The centre, points on both sides of it, a corner of the reference canvas and one with fractions,
// so that a flipped axis or rounding to whole pixels would show.
const Vec2 kPoints[] = {{0, 0}, {-275, -210}, {275, 130}, {-360, 640}, {123.5f, -456.25f}};

class CanvasLayout : public ::testing::Test {
protected:
    // Runs before each test body, so the types are registered before canvas() or camera() adds a
    // behaviour.
    void SetUp() override { registerRenderTypes(); }
    // Lays the canvas out at once, so a test can read its transform without running a frame. The
    // screen size and, for camera mode, the camera must be set up before the call.
    SceneObject* canvas(CanvasMode mode, float distance) {
        SceneObject* o = engine.createObject("Canvas");
        Canvas* c = o->addBehaviour<Canvas>();
        c->renderMode = mode;
        c->planeDistance = distance;
        c->updateLayout();
        return o;
    }
    // The tag makes this the camera that Camera::main() prefers. Angles and field of view are in
    // degrees.
    Camera* camera(Vec3 pos, Vec3 euler, float fov = 60) {
        SceneObject* o = engine.createObject("Main Camera");
        o->setTag("MainCamera");
        o->transform().setLocalPosition(pos);
        o->transform().setLocalEulerAngles(euler);
        Camera* c = o->addBehaviour<Camera>();
        c->fieldOfView = fov;
        return c;
    }
    Engine engine;
};

TEST_F(CanvasLayout, OverlayChildLandsOnThePixelThePointerMapsFrom) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.why);
        engine.input().setScreenSize(s.w, s.h);
        SceneObject* c = canvas(CanvasMode::Overlay, 100);
        for (Vec2 p : kPoints) {
            // In overlay mode a world unit is a pixel, so the transformed point is compared with
            // the pixel directly.
            const Vec3 world = c->transform().transformPoint({p.x, p.y, 0});
            const Vec2 px = engine.input().canvasToPixel(p);
            EXPECT_NEAR(world.x, px.x, 1e-2f) << p.x << ", " << p.y;
            EXPECT_NEAR(world.y, px.y, 1e-2f) << p.x << ", " << p.y;
            // Starts from the laid-out point and not from `px`, so the way back is checked against
            // the layout too.
            const Vec2 back = engine.input().pixelToCanvas({world.x, world.y});
            EXPECT_NEAR(back.x, p.x, 1e-2f);
            EXPECT_NEAR(back.y, p.y, 1e-2f);
        }
    }
}

TEST_F(CanvasLayout, CameraCanvasChildProjectsToThePixelThePointerMapsFrom) {
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.why);
        engine.input().setScreenSize(s.w, s.h);
        // Turned about all three axes, so a canvas that ignored one of them, roll included, would
        // miss its pixels.
        Camera* cam = camera({3, 4, -10}, {15, -20, 5}, 50);
        SceneObject* c = canvas(CanvasMode::Camera, 5);
        for (Vec2 p : kPoints) {
            const Vec3 world = c->transform().transformPoint({p.x, p.y, 0});
            const Vec3 screen = cam->worldToScreenPoint(world);
            const Vec2 px = engine.input().canvasToPixel(p);
            EXPECT_NEAR(screen.x, px.x, 2e-2f) << p.x << ", " << p.y;
            EXPECT_NEAR(screen.y, px.y, 2e-2f) << p.x << ", " << p.y;
            EXPECT_NEAR(screen.z, 5.0f, 1e-3f) << "the canvas plane stands 5 in front";
        }
        // The next size makes another camera with the same tag, so the old pair is destroyed and a
        // frame is run before then.
        engine.destroy(&cam->object());
        engine.destroy(c);
        engine.runFrame();
    }
}

TEST_F(CanvasLayout, CameraCanvasKeepsItsWorldSizeOnEveryShape) {
    // A vehicle built in a camera canvas leaves it at its world size when play starts: the size
    // must not depend on the window's shape, or a tall phone would drive a smaller car.
    float reference = 0;
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.why);
        engine.input().setScreenSize(s.w, s.h);
        Camera* cam = camera({0, 2, -14}, {10, 0, 0}, 50);
        SceneObject* c = canvas(CanvasMode::Camera, 10);
        // Subtracting the transformed origin removes the canvas's position and leaves its scale.
        // At distance 10 a 50 degree view of a 9:16 window spans 2 * 10 * tan(25) = 9.33 units;
        // with 1280 canvas units across that height, 100 of them come to about 0.73.
        const float across = glm::length(c->transform().transformPoint({100, 0, 0}) - c->transform().transformPoint({0, 0, 0}));
        // Zero means no size has been measured yet; the first window sets the value the others
        // must match.
        if (reference == 0) reference = across;
        EXPECT_NEAR(across, reference, 1e-5f);
        // and the reference canvas's corners are on screen
        for (Vec2 corner : {Vec2(-360, -640), Vec2(360, 640)}) {
            // In a 9:16 window the corners fall right on the screen's edges, so the bounds below
            // leave a little room for rounding.
            const Vec3 px = cam->worldToScreenPoint(c->transform().transformPoint({corner.x, corner.y, 0}));
            EXPECT_GE(px.x, -1e-2f);
            EXPECT_LE(px.x, s.w + 1e-2f);
            EXPECT_GE(px.y, -1e-2f);
            EXPECT_LE(px.y, s.h + 1e-2f);
        }
        engine.destroy(&cam->object());
        engine.destroy(c);
        engine.runFrame();
    }
}

TEST_F(CanvasLayout, PointerRayPassesThroughTheCameraCanvasObjectItPointsAt) {
    // The press on a camera canvas object: the ray through the mapped pixel meets the object's
    // point at distance 5 along the view, for every window shape.
    for (const Size& s : kSizes) {
        SCOPED_TRACE(s.why);
        engine.input().setScreenSize(s.w, s.h);
        Camera* cam = camera({0, 10, -20}, {30, 0, 0});
        SceneObject* c = canvas(CanvasMode::Camera, 5);
        // As a child of the canvas, the target takes its local position in canvas units, the same
        // units canvasToPixel() is given.
        SceneObject* target = engine.createObject("Target", &c->transform());
        for (Vec2 p : kPoints) {
            target->transform().setLocalPosition({p.x, p.y, 0});
            const Ray ray = cam->screenPointToRay(engine.input().canvasToPixel(p));
            const Vec3 to = target->transform().position() - ray.origin;
            // With a direction of unit length, this is how far along the ray the target lies.
            // Taking that part away leaves its sideways distance from the ray, which must be
            // nearly zero.
            const float along = glm::dot(to, ray.direction);
            EXPECT_LT(glm::length(to - ray.direction * along), 1e-3f) << p.x << ", " << p.y;
            // Depth is measured along the view from the camera itself: the ray starts on the near
            // plane, and a slanted ray is longer than 5 when it meets the canvas.
            EXPECT_NEAR(glm::dot(target->transform().position() - cam->transform().position(),
                                 cam->transform().forward()),
                        5.0f, 1e-3f);
        }
        engine.destroy(&cam->object());
        engine.destroy(c);
        engine.runFrame();
    }
}

TEST_F(CanvasLayout, PlaneDistanceSetAtRunTimeMovesThePanelByTheNextLateTick) {
    // An unturned camera at the origin looks along +z, so a point's world z is its distance from
    // the camera.
    Camera* cam = camera({0, 0, 0}, {0, 0, 0});
    SceneObject* c = canvas(CanvasMode::Camera, 100);
    SceneObject* child = engine.createObject("Body", &c->transform());
    // Off centre on purpose: going from distance 100 to 5 the panel must also shrink twenty times,
    // or this point would move on screen.
    child->transform().setLocalPosition({100, 0, 0});
    engine.runFrame();
    const Vec3 before = cam->worldToScreenPoint(child->transform().position());
    // Writing the field alone moves nothing until the next frame picks it up, unlike
    // setPlaneDistance() below.
    c->getBehaviour<Canvas>()->planeDistance = 5;
    engine.runFrame();
    EXPECT_NEAR(child->transform().position().z, 5.0f, 1e-4f);
    const Vec3 after = cam->worldToScreenPoint(child->transform().position());
    EXPECT_NEAR(after.x, before.x, 1e-2f) << "the panel comes nearer and smaller: same place on screen";
    EXPECT_NEAR(after.y, before.y, 1e-2f);
    c->getBehaviour<Canvas>()->setPlaneDistance(7);
    EXPECT_NEAR(child->transform().position().z, 7.0f, 1e-4f) << "the setter moves it at once";
}

TEST_F(CanvasLayout, UnchangedLayoutLeavesTheTransformVersionAlone) {
    camera({0, 1, -5}, {5, 0, 0});
    SceneObject* c = canvas(CanvasMode::Camera, 5);
    // The first frame lets the layout settle, so the version taken next is not one that setting up
    // still changes.
    engine.runFrame();
    const uint32_t v = c->transform().version();
    engine.runFrames(3);
    EXPECT_EQ(c->transform().version(), v) << "physics re-syncs colliders on every version bump";
}

TEST_F(CanvasLayout, ElementRectIsCentredOnThePivot) {
    SceneObject* c = canvas(CanvasMode::Overlay, 100);
    SceneObject* o = engine.createObject("Button", &c->transform());
    Image* img = o->addBehaviour<Image>();
    img->size = {140, -80};
    // The corner is minus the pivot times the size. With the pivot in the middle, x is -0.5 * 140
    // = -70 and y is -0.5 * -80 = 40.
    EXPECT_EQ(elementRect(*o), (Rect{-70, 40, 140, -80}))
        << "negative sizes stay as authored; users take |width|";
    img->size = {140, 80};
    img->pivot = {0, 1};
    // With pivot (0, 1), x is 0 and y is -1 * 80 = -80, so the rect reaches from there up to y =
    // 0.
    EXPECT_EQ(elementRect(*o), (Rect{0, -80, 140, 80}));
    EXPECT_TRUE(elementRect(*o).contains({1, -1}));
    EXPECT_FALSE(elementRect(*o).contains({0, -1})) << "the border is outside";
}

TEST(CameraRay, CentreAndEdgesFollowTheFieldOfView) {
    Engine engine;
    registerRenderTypes();
    SceneObject* o = engine.createObject("Cam");
    o->transform().setLocalEulerAngles({0, 90, 0}); // looking along +x
    Camera* cam = o->addBehaviour<Camera>();
    cam->fieldOfView = 60;
    struct Case {
        Vec2 screen;
        Vec2 pixel;
        Vec3 direction;
        const char* why;
    };
    // Half of the 60 degree view, so t is about 0.577: the height of the top edge at one unit in
    // front of the camera.
    const float t = std::tan(glm::radians(30.0f));
    // Looking along +x puts the right-hand side at -z. At 400 by 800 the half width stays t *
    // 0.5625, and since the window is only 0.5 wide for its height, the half height grows to
    // 0.5625 / 0.5 = 1.125 times t.
    for (const Case& c :
         {Case{{450, 800}, {225, 400}, {1, 0, 0}, "the centre looks forward"},
          Case{{450, 800}, {225, 800}, glm::normalize(Vec3(1, t, 0)), "9:16: the top edge is half the view angle up"},
          Case{{450, 800}, {450, 400}, glm::normalize(Vec3(1, 0, -t * 0.5625f)), "the right edge, narrower by the aspect"},
          Case{{1280, 720}, {1280, 360}, glm::normalize(Vec3(1, 0, -t * 16 / 9)), "wide screens see more at the sides"},
          Case{{400, 800}, {400, 400}, glm::normalize(Vec3(1, 0, -t * 0.5625f)), "taller than 9:16: the same width"},
          Case{{400, 800}, {200, 800}, glm::normalize(Vec3(1, t * 1.125f, 0)), "and more above"}}) {
        SCOPED_TRACE(c.why);
        const Vec2 screen = c.screen;
        const Ray r = cam->screenPointToRay(c.pixel, screen);
        EXPECT_NEAR(glm::length(r.direction - c.direction), 0, 1e-5f);
        // Rays start on the near plane, not at the camera's position.
        EXPECT_NEAR(glm::dot(r.origin - o->transform().position(), o->transform().forward()),
                    cam->nearClipPlane, 1e-5f);
        // Any point on the ray must project back to the pixel it came from; 7 is just a distance
        // in front of the camera.
        const Vec3 back = cam->worldToScreenPoint(r.pointAt(7), screen);
        EXPECT_NEAR(back.x, c.pixel.x, 1e-3f);
        EXPECT_NEAR(back.y, c.pixel.y, 1e-3f);
    }
}

TEST(CameraMain, TaggedCameraWinsAndDisabledOnesDoNotCount) {
    Engine engine;
    registerRenderTypes();
    // Made first and left untagged, so the tag, not the order of creation, has to decide while
    // both cameras count.
    Camera* first = engine.createObject("A")->addBehaviour<Camera>();
    SceneObject* tagged = engine.createObject("B");
    tagged->setTag("MainCamera");
    Camera* second = tagged->addBehaviour<Camera>();
    EXPECT_EQ(Camera::main(), second);
    // The two ways to drop out are tried in turn: here the whole object is inactive, and below
    // only the behaviour is disabled. With no camera left the result is null.
    tagged->setActive(false);
    EXPECT_EQ(Camera::main(), first);
    first->setEnabled(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

} // namespace
} // namespace sm

namespace sm {
namespace {

TEST(WindowPointer, MousePointsBecomePixelsWithYUpAtAnyPixelDensity) {
    struct Case {
        int x, y, winW, winH, pxW, pxH;
        Vec2 pixel;
        const char* why;
    };
    // A point stands for its middle, so half is added before scaling, and y is then turned over.
    // For (225, 400) at twice the density, x is 225.5 * 2 = 451 and y is 1600 - 400.5 * 2 = 799.
    for (const Case& c :
         {Case{0, 0, 450, 800, 450, 800, {0.5f, 799.5f}, "top-left point is the top row"},
          Case{449, 799, 450, 800, 450, 800, {449.5f, 0.5f}, "bottom-right point is the bottom row"},
          Case{225, 400, 450, 800, 900, 1600, {451, 799}, "twice the pixels on a high-DPI screen"},
          Case{0, 799, 450, 800, 900, 1600, {1, 1}, "high-DPI bottom-left"}}) {
        SCOPED_TRACE(c.why);
        const Vec2 p = windowPointToPixel(c.x, c.y, c.winW, c.winH, c.pxW, c.pxH);
        EXPECT_NEAR(p.x, c.pixel.x, 1e-4f);
        EXPECT_NEAR(p.y, c.pixel.y, 1e-4f);
    }
}

} // namespace
} // namespace sm
