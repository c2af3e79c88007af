// Math types and the engine's rotation conventions: Euler angles in degrees, applied z first, then
// x, then y (q = qy * qx * qz); angles read back lie in [0, 360).
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sm {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// Rotation from Euler angles in degrees (z, then x, then y).
Quat quatFromEuler(Vec3 degrees);
// Euler angles in degrees, each in [0, 360), of a rotation.
Vec3 eulerFromQuat(Quat q);
// Rotation turning +z toward `forward` with `up` as the up hint.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));
// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);

} // namespace sm
