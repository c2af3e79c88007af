/*
 * Stores a radius only if checkSize accepts it, then calls shapeChanged.
 */
#include "platform/physics/sphere_collider.h"

namespace sm {

void SphereCollider::setRadius(float radius) {
    if (!checkSize(radius, "sphere radius")) return;
    m_radius = radius;
    shapeChanged();
}

} // namespace sm
