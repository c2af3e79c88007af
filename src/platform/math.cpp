/*
 * Converts Euler angles and forward/up pairs to quaternions, and quaternions back to Euler angles.
 * eulerFromQuat undoes quatFromEuler through a matrix and wraps its results, so an x angle of -30
 * reads back as 330.
 */
#include "platform/math.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sm {

Quat quatFromEuler(Vec3 d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
    const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
    const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
    return qy * qx * qz;
}

float wrapDegrees(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    // fmod keeps the sign of its input, so -90 becomes 270 here. A tiny negative value can round
    // up to exactly 360, which the next test turns into 0.
    if (w < 0) w += 360.0f;
    if (w >= 360.0f) w -= 360.0f;
    return w;
}

Vec3 eulerFromQuat(Quat q) {
    // Rotation matrix R = Ry * Rx * Rz; pull the angles back out of its entries.
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    // glm is column-major: m[col][row].
    const float sinX = -m[2][1];
    float x, y, z;
    if (std::abs(sinX) < 0.9999f) {
        x = std::asin(glm::clamp(sinX, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: fold z into y.
        x = sinX > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        // With z taken as 0 the first column is (cos y, 0, -sin y), which gives y directly.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0;
    }
    return Vec3(wrapDegrees(glm::degrees(x)), wrapDegrees(glm::degrees(y)), wrapDegrees(glm::degrees(z)));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
    const Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    // With up parallel to forward the cross product vanishes, so world z stands in as the hint.
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

} // namespace sm
