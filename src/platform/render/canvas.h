// UI canvases. A canvas lays out its children in units of the 720 x 1280 reference canvas (origin at
// the centre, y up), scaled by the smaller of width / 720 and height / 1280 and centred, exactly as
// the pointer mapping (Input::pixelToCanvas) does, so a child's local position is where the finger
// lands and the whole reference canvas is in view on any screen shape.
//   Overlay: drawn over everything; the canvas's world space is the screen in pixels (y up).
//   Camera: stands `planeDistance` world units in front of the main camera, facing it, scaled so
//           that it covers the screen the same way; 3D children (a vehicle being built) live in it.
// The engine moves the canvas's transform: after each frame's late ticks, before rendering and
// before pointer ray casts. Panels are shown and hidden with their object's active flag.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"
#include "platform/render/enum_field.h"

#include <tuple>

namespace sm {

class Camera;
class SceneObject;

enum class CanvasMode : int { Overlay = 0, Camera = 1 };
SM_NAMED_ENUM_FIELD(CanvasMode, "overlay", "camera");

// A rectangle: x min, y min, width, height.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    // Strictly inside.
    bool contains(Vec2 p) const { return p.x > x && p.x < x + width && p.y > y && p.y < y + height; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

class Canvas : public Behaviour {
public:
    CanvasMode renderMode = CanvasMode::Overlay;
    float planeDistance = 100; // camera mode: world units in front of the camera; settable any time
    int sortingOrder = 0;      // overlay canvases draw in this order, higher on top

    static constexpr auto fields =
        std::tuple{field("renderMode", &Canvas::renderMode), field("planeDistance", &Canvas::planeDistance),
                   field("sortingOrder", &Canvas::sortingOrder)};

    // Pixels per canvas unit across and up on a screen of this size (the pointer mapping's scale,
    // the same both ways).
    static Vec2 pixelScale(int screenWidth, int screenHeight);
    // Sets the plane distance and moves the canvas there at once (children's world poses follow).
    void setPlaneDistance(float distance) {
        planeDistance = distance;
        updateLayout();
    }
    // Moves this canvas's transform for the engine's screen size and the main camera.
    void updateLayout();
    // Updates every enabled canvas (the renderer and the pointer picker call it).
    static void updateAll();
    // The camera a camera canvas stands in front of (the main camera), or nullptr.
    Camera* camera() const;

    ~Canvas() override;
    void onEnable() override;
    void onDisable() override;
    void lateTick() override { updateLayout(); }
};

// The rectangle of a UI element (its Image, else its Text) in its own local units, pivot at the
// origin; an empty rectangle at the origin when it has neither.
Rect elementRect(const SceneObject& element);

} // namespace sm
