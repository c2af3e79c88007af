#include "gadgets/angle.h"

namespace game {

void ANGLE::onFirstFrame() {
    const Vec3 e = transform().localEulerAngles();
    x_angle = e.x;
    y_angle = e.y;
    z_angle = e.z;
}

void ANGLE::frameTick() {
    // Kept in [0, 360): the turn is the same and the angle keeps its precision over a long session.
    x_angle = wrapDegrees(x_angle + x_speed);
    y_angle = wrapDegrees(y_angle + y_speed);
    z_angle = wrapDegrees(z_angle + z_speed);
    transform().setLocalEulerAngles(Vec3{x_angle, y_angle, z_angle});
}

} // namespace game
