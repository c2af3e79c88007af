// The tutorial fingers. FingerController shows one lesson (draw a shape, drag a gadget from the case
// bar, visit the workshop or the spin wheel) and destroys itself once the lesson is learnt; the
// counters it watches are raised by the drawing surface and the case bar. Finger bobs a pointer up and
// down; HintDrawShape and TutorRagdollIcon fit the tutorial pictures to the level and the driver.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>
#include <vector>

namespace game {

class FingerController final : public Behaviour {
public:
    enum class Type : int { draw = 0, tap = 1, shop = 2, drag = 3, second_drag = 4, third_drag = 5, stop = 6, workshop = 7 };

    // Tutorial counters; they outlive scene loads and are reset on a scene's very first run.
    static inline bool drawStarted = false;  // a stroke has begun
    static inline bool drawFinished = false; // a stroke has ended
    static inline int toolAttached = 0;      // gadgets released onto the vehicle
    static inline int toolGrabbed = 0;       // gadgets taken from the case bar

    Type type = Type::draw;
    std::vector<Vec3> drawStepsLocal; // the closed path of the draw finger
    std::vector<Vec3> dragStepsLocal; // drag start, drag end
    int drawStep = 0;
    bool drag_started = false;

    static constexpr auto fields = std::tuple{
        field("type", &FingerController::type), field("drawStepsLocal", &FingerController::drawStepsLocal),
        field("dragStepsLocal", &FingerController::dragStepsLocal), field("drawStep", &FingerController::drawStep),
        field("drag_started", &FingerController::drag_started)};

    void onFirstFrame() override;
    void frameTick() override { Check(); }

    // The drawing surface and the case bar report what the player did.
    static void DrawStarted() { drawStarted = true; }
    static void DrawFinished() { drawFinished = true; }
    static void ToolGrabbed() { ++toolGrabbed; }
    static void ToolAttached() { ++toolAttached; }
    static void ResetCounters();

private:
    void Check();
    void StartDraw();
    Routine DrawStep(int i, Vec3 difference, int steps);
    void StartDrag();
    Routine DragStep(int i, Vec3 difference, int steps);
    Routine FadeStep(int i, int steps);
    void tint(float alpha);
};

class Finger final : public Behaviour {
public:
    float border = 300;
    float speed = 10;
    int dir = 1;

    static constexpr auto fields = std::tuple{field("border", &Finger::border), field("speed", &Finger::speed),
                                              field("dir", &Finger::dir)};

    void frameTick() override;
};

class HintDrawShape final : public Behaviour {
public:
    std::vector<std::shared_ptr<Sprite>> spr; // the shapes to draw on levels 2, 3 and 4

    static constexpr auto fields = std::tuple{field("spr", &HintDrawShape::spr)};

    void onFirstFrame() override;
};

class TutorRagdollIcon final : public Behaviour {
public:
    std::vector<std::shared_ptr<Sprite>> myImage; // one per driver skin

    static constexpr auto fields = std::tuple{field("myImage", &TutorRagdollIcon::myImage)};

    void onFirstFrame() override;
};

} // namespace game
