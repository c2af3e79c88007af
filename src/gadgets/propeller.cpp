#include "gadgets/propeller.h"

#include "level/camera_object.h"
#include "platform/physics/rigid_body.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace game {

void Propeller::frameTick() {
    // The blades take 100 frames to reach full speed and as long to stop.
    if (Vehicle::propeller_enabled && angle_speed < 24.9f)
        angle_speed += 0.25f;
    else if (!Vehicle::propeller_enabled && angle_speed > 0.1f)
        angle_speed -= 0.25f;
    // Kept in [0, 360): the same turn, without losing precision over a long flight.
    angle = wrapDegrees(angle + angle_speed);
    for (const Ref<SceneObject>& part : rotator)
        if (part) part->transform().setLocalEulerAngles(Vec3{-90, angle, 0});
    for (const Ref<SceneObject>& part : reverse_rotator)
        if (part) part->transform().setLocalEulerAngles(Vec3{-90, -angle, 0});
}

void Propeller::physicsTick() {
    if (Vehicle::propeller_enabled) {
        const CAMERA_OBJECT* level = CAMERA_OBJECT::current();
        const float k = level ? level->propellerForceK : 1.0f;
        // The lift only ever raises the upward speed; a faster climb is left alone.
        const float lift = (angle_speed + 25) * 0.1f * k;
        if (auto* own = object().getBehaviour<RigidBody>()) {
            const Vec3 v = own->velocity();
            own->setVelocity(Vec3{v.x, std::max(lift, v.y), v.z});
        }
        if (RigidBody* car = Vehicle::me ? Vehicle::me->getBehaviour<RigidBody>() : nullptr)
            car->setAngularVelocity(car->angularVelocity() * 0.98f);
        if (!vfx.empty() && !vfxEnabled) {
            vfxEnabled = true;
            for (const Ref<ParticleSystem>& p : vfx)
                if (p) p->play(true);
        }
    } else if (!vfx.empty() && vfxEnabled) {
        vfxEnabled = false;
        for (const Ref<ParticleSystem>& p : vfx)
            if (p) p->stop(true, false);
    }
}

} // namespace game
