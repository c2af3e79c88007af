/*
 * Checks each capsule dimension before storing it and then reports the change through
 * shapeChanged. A refused value leaves the capsule as it was and logs a debug line, with no error
 * for the caller.
 */
#include "platform/physics/capsule_collider.h"

#include "platform/log.h"
#include "platform/scene_object.h"

namespace sm {

void CapsuleCollider::setRadius(float radius) {
    if (!checkSize(radius, "capsule radius")) return;
    m_radius = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    if (!checkSize(height, "capsule height")) return;
    m_height = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis < 0 || axis > 2) {
        log::debug("physics: " + object().name() + ": capsule direction refused (0, 1 or 2)");
        return;
    }
    m_direction = axis;
    shapeChanged();
}

} // namespace sm
