/*
 * Drives one wheel: the torque is chosen on the first frame, applied or cut in physicsTick
 * according to the vehicle's shared switches and speed, and the model is turned to match in
 * lateTick.
 */
#include "vehicle/wheel.h"

#include "level/camera_object.h"
#include "level/follow_script.h"
#include "platform/physics/rigid_body.h"
#include "platform/time.h"
#include "vehicle/vehicle.h"

namespace game {

WheelCollider* Wheel::collider() const {
    return object().getBehaviourInChildren<WheelCollider>(true);
}

void Wheel::onFirstFrame() {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    // Depth tells the sides apart, so the wheel must be in its place before its first frame.
    const bool player = transform().position().z < 5;
    my_speed = level ? (player ? level->mySpeed : level->enemySpeed) : (player ? 400.0f : 350.0f);
    if (WheelCollider* wc = collider()) {
        wc->setMotorTorque(0);
        wc->setBrakeTorque(0);
    }
}

void Wheel::physicsTick() {
    WheelCollider* wc = collider();
    if (!wc) return;
    wc->setMotorTorque(0);
    if (Vehicle::wheels_enabled) {
        wc->setMotorTorque(Vehicle::float_speed < topSpeed ? my_speed : 0);
        wc->setBrakeTorque(0);
        return;
    }
    Vehicle* vehicle = Vehicle::current();
    if (ZoomObject::zoom && vehicle && vehicle->wheelsOnGround > 0) {
        if (ZoomObject::wheelBreak) wc->setBrakeTorque(500);
        // Every wheel damps the same vehicle body, so the factors compound: two wheels leave 0.64
        // of the spin per step, not 0.8.
        if (auto* rb = vehicle->object().getBehaviour<RigidBody>()) {
            if (ZoomObject::posDrag) rb->setVelocity(rb->velocity() * 0.99f);
            if (ZoomObject::angDrag) rb->setAngularVelocity(rb->angularVelocity() * 0.8f);
        }
    } else {
        wc->setBrakeTorque(0);
    }
}

void Wheel::lateTick() {
    if (Vehicle::STATUS == "draw") return;
    WheelCollider* wc = collider();
    if (!wc || transform().childCount() == 0) return;
    // Counts whole turns: 120 rpm over 0.02 s adds -0.04, or -14.4 degrees.
    totalRotations += wc->rpm() / -60.0f * Time::deltaTime();
    transform().child(0).setLocalEulerAngles(Vec3{totalRotations * 360.0f, 270.0f, 0});
}

} // namespace game
