#include "gadgets/umbrella.h"

#include "platform/physics/rigid_body.h"
#include "vehicle/vehicle.h"

namespace game {

void Umbrella::Open() {
    if (myAnimator) myAnimator->setController(open.get());
}

void Umbrella::Close() {
    if (myAnimator) myAnimator->setController(close.get());
}

void Umbrella::physicsTick() {
    // Only the player's side of the world: an umbrella on a duel enemy's car does nothing here.
    if (transform().position().z >= 5) return;
    if (Vehicle::umbrella_enabled) {
        RigidBody* car = Vehicle::me ? Vehicle::me->getBehaviour<RigidBody>() : nullptr;
        RigidBody* own = object().getBehaviour<RigidBody>();
        if (car && own) {
            const Vec3 v = car->velocity();
            if (v.y < 0) own->setVelocity(Vec3{v.x, 0, v.z});
        }
        if (!activated) {
            activated = true;
            Open();
        }
    } else if (activated) {
        activated = false;
        Close();
    }
}

} // namespace game
