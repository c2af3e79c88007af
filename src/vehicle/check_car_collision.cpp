/*
 * Keeps a trigger volume at the centre of its targets and counts the "body" colliders inside it.
 */
#include "vehicle/check_car_collision.h"

#include "platform/physics/collider.h"

namespace game {

void CheckCarCollision::frameTick() {
    Vec3 sum{0};
    int n = 0;
    for (const Ref<SceneObject>& t : targets) {
        if (!t) continue;
        sum += t->transform().position();
        ++n;
    }
    // With no live target the point stays where it is, which also avoids dividing by zero.
    if (n > 0) transform().setPosition(sum / static_cast<float>(n));
}

void CheckCarCollision::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("body")) return;
    lastCollider = &other;
    active = true;
    count += 1;
}

void CheckCarCollision::onTriggerExit(Collider& other) {
    if (!other.object().compareTag("body")) return;
    const int before = count;
    count -= 1;
    // Only the last collider to leave ends the contact: of two overlapping pieces, the first exit
    // leaves count at 1 and active set.
    if (before == 1) active = false;
}

} // namespace game
