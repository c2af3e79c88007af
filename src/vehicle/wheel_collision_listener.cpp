/*
 * Reduces trigger contacts and suspension travel to two yes/no states per wheel, and passes only
 * their changes to the vehicle's counters. The smoke follows the same contact state, checked every
 * frame.
 */
#include "vehicle/wheel_collision_listener.h"

#include "platform/physics/collider.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheel.h"

namespace game {

namespace {

bool isGround(const Collider& c) {
    return c.object().compareTag("ground") || c.object().compareTag("boxy");
}

} // namespace

void WheelCollisionListener::onTriggerEnter(Collider& other) {
    if (!isGround(other)) return;
    // Colliders can overlap, as where a crate lies on the ground: enter, enter, exit leaves count
    // at 1, so the wheel still touches.
    count += 1;
    if (!collision) {
        collision = true;
        if (transform().position().z < 5)
            if (Vehicle* v = Vehicle::current()) v->wheelsOnGround += 1;
    }
}

void WheelCollisionListener::onTriggerExit(Collider& other) {
    if (!isGround(other)) return;
    const int before = count;
    count -= 1;
    if (before == 1 && collision) {
        collision = false;
        if (transform().position().z < 5)
            if (Vehicle* v = Vehicle::current()) v->wheelsOnGround -= 1;
    }
}

void WheelCollisionListener::frameTick() {
    if (Vehicle::float_speed > 0.05f && Vehicle::wheels_enabled && collision) {
        // vfxActive remembers a started effect, so play and stop are called on a change and not
        // every frame.
        if (!vfxActive && smoke) {
            smoke->play();
            vfxActive = true;
        }
    } else if (vfxActive) {
        if (smoke) smoke->stop();
        vfxActive = false;
    }
    CheckPos();
}

void WheelCollisionListener::CheckPos() {
    if (transform().position().z > 5) return;
    Transform* parent = transform().parent();
    if (!parent) return;
    auto* wheel = parent->object().getBehaviour<Wheel>();
    // A parent without a Wheel may still hold a collider in its children.
    WheelCollider* wc =
        wheel ? wheel->collider() : parent->object().getBehaviourInChildren<WheelCollider>(true);
    if (!wc) return;
    Vec3 pose;
    Quat rot;
    wc->getWorldPose(pose, rot);
    const float d = glm::length(pose - parent->position());
    Vehicle* v = Vehicle::current();
    // inPlace holds what was last reported, so a wheel adds itself once and later takes back
    // exactly that one.
    if (d > 0.05f && inPlace) {
        inPlace = false;
        if (v) v->wheelsNotInPlace += 1;
    } else if (d <= 0.05f && !inPlace) {
        inPlace = true;
        if (v) v->wheelsNotInPlace -= 1;
    }
}

} // namespace game
