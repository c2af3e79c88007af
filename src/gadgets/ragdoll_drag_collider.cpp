/*
 * Copies the followed object's world pose onto this one on the first frame and each tick; without
 * one it stays put.
 */
#include "gadgets/ragdoll_drag_collider.h"

namespace game {

void RagdollDragCollider::onFirstFrame() {
    copyPose();
}

void RagdollDragCollider::frameTick() {
    copyPose();
}

void RagdollDragCollider::copyPose() {
    if (!follow) return;
    const Transform& f = follow->transform();
    transform().setPosition(f.position());
    transform().setRotation(f.rotation());
}

} // namespace game
