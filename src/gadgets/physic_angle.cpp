#include "gadgets/physic_angle.h"

#include "platform/physics/rigid_body.h"

namespace game {

void PhysicAngle::onFirstFrame() {
    const Vec3 e = transform().eulerAngles();
    x_angle = e.x;
    y_angle = e.y;
    z_angle = e.z;
}

void PhysicAngle::physicsTick() {
    // Kept in [0, 360): the turn is the same and the angle keeps its precision over a long session.
    x_angle = wrapDegrees(x_angle + x_speed);
    y_angle = wrapDegrees(y_angle + y_speed);
    z_angle = wrapDegrees(z_angle + z_speed);
    if (RigidBody* rb = object().getBehaviour<RigidBody>())
        rb->moveRotation(quatFromEuler(Vec3{x_angle, y_angle, z_angle}));
}

} // namespace game
