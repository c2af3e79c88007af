/*
 * Drives the tutorial hands by rereading progress on each frame tick and by running batches of
 * short timed routines. FingerController's Check compares the saved profile and the shared static
 * counters with the finger's lesson, then leaves it alone, moves it, starts its drag loop or
 * destroys it. Both animations repeat because the last step of a batch starts the next one:
 * StartDraw with DrawStep along the path, StartDrag with DragStep and FadeStep for the drag. The
 * smaller behaviours bob a pointer and choose pictures by level or skin.
 */
#include "ui/finger_controller.h"

#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"

#include <cmath>

namespace game {

namespace {

// A picture's sprite, on a screen image or a sprite renderer.
void setSprite(SceneObject& o, const std::shared_ptr<Sprite>& sprite) {
    if (auto* img = o.getBehaviour<Image>()) img->sprite = sprite;
    if (auto* r = o.getBehaviour<SpriteRenderer>()) r->sprite = sprite;
}

void setColour(SceneObject& o, Color c) {
    if (auto* img = o.getBehaviour<Image>()) img->color = c;
    if (auto* r = o.getBehaviour<SpriteRenderer>()) r->color = c;
}

} // namespace

void FingerController::ResetCounters() {
    drawStarted = drawFinished = false;
    toolAttached = toolGrabbed = 0;
}

void FingerController::onFirstFrame() {
    // The lessons start over only the very first time a scene runs; a restart keeps what was learnt.
    const std::string scene = engine().scenes().activeName();
    if (!prefs().hasKey(scene)) {
        prefs().setInt(scene, 1);
        // This has to come before Check, since counters left by another scene could otherwise
        // count the lesson as learnt.
        ResetCounters();
    }
    Check();
    if (type == Type::draw) StartDraw();
}

void FingerController::Check() {
    const int level = prefs().getInt("level");
    switch (type) {
    case Type::draw:
    case Type::drag:
    case Type::second_drag:
    case Type::third_drag:
        if (level >= 2) {
            destroy(&object());
            return;
        }
        if (type == Type::draw) {
            if (drawStarted) destroy(&object());
        } else if (type == Type::drag) {
            // Starting is tested before ending; once StartDrag has set drag_started, later ticks
            // reach the grab test. The second and third drags wait for 1 and 2 attached gadgets
            // and end at 2 and 3 grabs.
            if (drawFinished && !drag_started)
                StartDrag();
            else if (toolGrabbed >= 1)
                destroy(&object());
        } else if (type == Type::second_drag) {
            if (toolAttached >= 1 && !drag_started)
                StartDrag();
            else if (toolGrabbed >= 2)
                destroy(&object());
        } else {
            if (toolAttached >= 2 && !drag_started)
                StartDrag();
            else if (toolGrabbed >= 3)
                destroy(&object());
        }
        return;
    case Type::workshop: {
        bool allMax = true;
        for (int k = 1; k <= 5; ++k) allMax = allMax && prefs().getInt("tool_" + std::to_string(k)) == 5;
        const int64_t spinIn = prefs().getInt64("next_spin") - engine().wallClock().now();
        // A due spin wins over the workshop, whatever the money or tool levels. At level 6 with 50
        // money and a tool below 5 the finger points at the workshop; with 49 it is destroyed.
        if (level >= 8 && spinIn <= 0) {
            transform().setLocalPosition(Vec3(2.5f, -3, 0)); // a free spin: at the spin button
        } else if (level < 5 || allMax || prefs().getInt("money") < 50) {
            destroy(&object());
        } else {
            transform().setLocalPosition(Vec3(2.5f, 0, 0)); // at the workshop button
        }
        return;
    }
    case Type::tap:
    case Type::shop:
    case Type::stop: return;
    }
}

// Heads for the next point, wrapping to the first after the last. A leg of 200 units becomes 50
// routines of 4 units, 0.01 s apart. Points must lie at least 4 units apart, as a shorter leg
// gives zero steps and so no last step to start the next leg.
void FingerController::StartDraw() {
    if (drawStepsLocal.empty()) return;
    drawStep += 1;
    if (drawStep >= static_cast<int>(drawStepsLocal.size())) drawStep = 0;
    // Measured from where the finger is now, so rounding in one leg does not carry into the next.
    const Vec3 difference = drawStepsLocal[static_cast<size_t>(drawStep)] - transform().localPosition();
    const int steps = static_cast<int>(glm::length(difference) * 0.25f);
    for (int i = 0; i < steps; ++i) startRoutine(DrawStep(i, difference, steps));
}

Routine FingerController::DrawStep(int i, Vec3 difference, int steps) {
    co_await seconds(i * 0.01);
    // Leaving here also ends the loop, because the last step is what calls StartDraw again.
    if (type != Type::draw) co_return;
    transform().setLocalPosition(transform().localPosition() + difference / static_cast<float>(steps));
    if (i == steps - 1) StartDraw();
}

void FingerController::tint(float alpha) {
    const Transform& t = transform();
    for (size_t c = 0; c < 2 && c < t.childCount(); ++c) setColour(t.child(c).object(), Color{1, 1, 1, alpha});
}

void FingerController::StartDrag() {
    if (dragStepsLocal.size() < 2) return;
    // Check looks at this flag on every tick; without it each tick would start another batch of
    // steps.
    drag_started = true;
    tint(1);
    transform().setLocalPosition(dragStepsLocal[0]);
    transform().setLocalEulerAngles(Vec3(0, 0, 270));
    const Vec3 difference = dragStepsLocal[1] - dragStepsLocal[0];
    const int steps = static_cast<int>(glm::length(difference) * 0.25f);
    for (int i = 0; i < steps; ++i) startRoutine(DragStep(i, difference, steps));
}

Routine FingerController::DragStep(int i, Vec3 difference, int steps) {
    co_await seconds(i * 0.01);
    transform().setLocalPosition(transform().localPosition() + difference / static_cast<float>(steps));
    // The hand turns a little at every step (whole degrees, so long drags do not turn at all).
    Vec3 e = transform().eulerAngles();
    // Integer division: 30 steps turn 3 degrees each, 90 in all, while 40 steps turn 2 each, 80 in
    // all, and more than 90 steps turn 0.
    e.z -= static_cast<float>(90 / steps);
    transform().setEulerAngles(e);
    // The dragged picture stays upright.
    if (transform().childCount() > 1) transform().child(1).setLocalEulerAngles(-transform().eulerAngles());
    if (i == steps - 1)
        for (int j = 0; j < 50; ++j) startRoutine(FadeStep(j, 50));
}

Routine FingerController::FadeStep(int i, int steps) {
    co_await seconds(i * 0.01);
    tint(1 - static_cast<float>(i + 1) / static_cast<float>(steps));
    // The alpha has just reached 0, so the jump back to the start is not seen. The 49 belongs to
    // the 50 fades started by DragStep; change them together.
    if (i == 49) StartDrag();
}

void Finger::frameTick() {
    Vec3 p = transform().localPosition();
    // The move is per tick, not scaled by elapsed time. Starting from 0 with border 300 and speed
    // 10, the pointer turns at 310, after passing the border.
    p.y += speed * static_cast<float>(dir);
    transform().setLocalPosition(p);
    if (p.y > border && dir == 1)
        dir = -1;
    else if (p.y < -border && dir == -1)
        dir = 1;
}

void HintDrawShape::onFirstFrame() {
    const int level = prefs().getInt("level");
    if (level < 2 || level > 4) return;
    // Level 2 takes entry 0 and level 4 takes entry 2; an absent or null entry keeps the authored
    // picture.
    const auto i = static_cast<size_t>(level - 2);
    if (i < spr.size() && spr[i]) setSprite(object(), spr[i]);
}

void TutorRagdollIcon::onFirstFrame() {
    const int skin = prefs().getInt("skin_item_current");
    // A skin number the list does not have keeps the authored picture.
    if (skin >= 0 && skin < static_cast<int>(myImage.size()) && myImage[static_cast<size_t>(skin)])
        setSprite(object(), myImage[static_cast<size_t>(skin)]);
}

} // namespace game
