/*
 * Stores a size only when all three edges pass, so a refusal never leaves a half-changed box.
 */
#include "platform/physics/box_collider.h"

namespace sm {

void BoxCollider::setSize(Vec3 size) {
    if (!checkSize(size.x, "box size x") || !checkSize(size.y, "box size y") ||
        !checkSize(size.z, "box size z"))
        return;
    m_size = size;
    shapeChanged();
}

} // namespace sm
