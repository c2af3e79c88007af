/*
 * Drags a placed piece with the pointer and decides on release whether it stays. A press stores
 * the offset between piece and pointer, then each physics step first judges the current place and
 * afterwards moves the piece. The release acts on the last verdict: the piece is attached, or its
 * case count goes back up and it is destroyed.
 */
#include "vehicle/tool_script.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "gadgets/ragdoll_controller.h"
#include "platform/physics/collider.h"
#include "vehicle/drawing_area.h"
#include "vehicle/ui_controller.h"

#include <algorithm>

namespace game {

RagdollController* ToolScript::driver() const {
    return isDriver() ? object().getBehaviour<RagdollController>() : nullptr;
}

void ToolScript::onPress() {
    if (!InternetChecker::INTERNET_CONNECTED) return;
    const Vec2 zy = drawing::pointer();
    Vec3 p = transform().localPosition();
    if (RagdollController* rc = driver(); rc && rc->myCollider)
        p += rc->myCollider->transform().localPosition() / 100.0f;
    // A piece at z 90 under a pointer at z 100 stores -10, so a pointer at 120 later puts it at
    // 110. The driver's offset also includes a hundredth of its collider's local position.
    offset = Vec3{p.x, p.y - zy.y, p.z - zy.x};
    VibroManager::Slight();
    mouse_down = true;
    if (RagdollController* rc = driver()) rc->RemoveFixers();
    Move();
}

void ToolScript::onRelease() {
    if (!mouse_down) return;
    mouse_down = false;
    if (attachable) {
        Attached();
        return;
    }
    Detached();
    // Detached has already raised amount; the placed count drops here. my_case_id is still
    // readable because destruction waits for the end of the frame.
    if (UI_Controller::Slot* slot = UI_Controller::caseAt(my_case_id)) slot->active_amount -= 1;
}

void ToolScript::physicsTick() {
    CheckAttachabillity();
    if (mouse_down) Move();
}

void ToolScript::onTriggerEnter(Collider& other) {
    if (!object().compareTag("wheel") || !other.object().compareTag("wheel")) return;
    collisions += 1;
    overlapping.push_back(&other);
}

void ToolScript::onTriggerExit(Collider& other) {
    if (!object().compareTag("wheel") || !other.object().compareTag("wheel")) return;
    auto it = std::find_if(overlapping.begin(), overlapping.end(),
                           [&](const Ref<Collider>& c) { return c == &other; });
    // An exit with no recorded enter must not lower the count.
    if (it == overlapping.end()) return;
    overlapping.erase(it);
    collisions -= 1;
}

void ToolScript::Attached() {
    if (isDriver()) {
        if (RagdollController* rc = driver()) rc->SetFixers();
        return;
    }
    VibroManager::Slight();
    SoundManager::Attached();
    if (vfxPrefab) instantiate(*vfxPrefab, &transform());
    // Each routine changes the scale once, at i * 0.01 s: 0 to 9 add 10, 10 to 19 take 10 off. The
    // piece peaks at +100 and ends at its old size.
    for (int i = 0; i < 20; ++i)
        startRoutine(PinObject(i, 10));
}

void ToolScript::Detached() {
    VibroManager::Fail();
    SoundManager::NotAttached();
    if (UI_Controller::Slot* slot = UI_Controller::caseAt(my_case_id)) slot->amount += 1;
    if (RagdollController* rc = driver()) rc->DestroyFixers();
    destroy(&object());
}

void ToolScript::Move() {
    const Vec2 zy = drawing::pointer();
    transform().setLocalPosition(Vec3{offset.x, zy.y + offset.y, zy.x + offset.z});
}

void ToolScript::CheckAttachabillity() {
    // Overlaps with wheels that have been removed since never send an exit.
    const auto gone =
        std::remove_if(overlapping.begin(), overlapping.end(), [](const Ref<Collider>& c) { return !c; });
    collisions -= static_cast<int>(overlapping.end() - gone);
    overlapping.erase(gone, overlapping.end());

    const Vec3 p = transform().localPosition();
    // Subtracting the grab offset gives back the pointer position used by the last Move, so the
    // pointer is tested, not the piece's origin.
    attachable = drawing::contains(p.z - offset.z, p.y - offset.y) && collisions <= 0;
}

Routine ToolScript::PinObject(int i, int steps) {
    co_await seconds(i * 0.01);
    const float d = i < steps ? 10.0f : -10.0f;
    transform().setLocalScale(transform().localScale() + Vec3{d});
}

} // namespace game
