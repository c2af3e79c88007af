/*
 * Converts between screen pixels and world space, builds the view and projection matrices, and
 * picks the main camera from the set that enabling and disabling keep up to date. The pixel
 * conversions and the projection take their view angle from tanHalfFieldOfView, so a picked point
 * matches the drawn one only if both use the same aspect. Camera space here has +z forward; only
 * viewMatrix flips it for GL.
 */
#include "platform/render/camera.h"

#include "platform/engine.h"
#include "platform/render/registry.h"
#include "platform/scene_object.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace sm {

namespace {

Vec2 engineScreen() {
    if (!Engine::exists()) return {720, 1280};
    Input& in = Engine::get().input();
    return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

} // namespace

Camera::~Camera() {
    // The set holds raw pointers, so a destroyed camera must not stay in it.
    EnabledSet<Camera>::remove(this);
}
void Camera::onEnable() {
    EnabledSet<Camera>::add(this);
}
void Camera::onDisable() {
    EnabledSet<Camera>::remove(this);
}

Camera* Camera::main() {
    const auto& cams = EnabledSet<Camera>::list();
    for (Camera* c : cams)
        if (c->object().compareTag("MainCamera")) return c;
    return cams.empty() ? nullptr : cams.front();
}

Ray Camera::screenPointToRay(Vec2 pixel) const {
    return screenPointToRay(pixel, engineScreen());
}

Ray Camera::screenPointToRay(Vec2 pixel, Vec2 screen) const {
    const float w = std::max(1.0f, screen.x), h = std::max(1.0f, screen.y);
    const float tanHalf = tanHalfFieldOfView(w / h);
    // The z of 1 makes this a point on the plane one unit ahead: at 60 degrees on 720 x 1280,
    // pixel (720, 640) gives about (0.325, 0, 1).
    const Vec3 dir(((2 * pixel.x / w) - 1) * tanHalf * (w / h), ((2 * pixel.y / h) - 1) * tanHalf, 1);
    const Quat r = transform().rotation();
    Ray ray;
    // Uses dir before it is normalized, since only z = 1 scales exactly onto the near plane.
    ray.origin = transform().position() + r * (dir * nearClipPlane);
    ray.direction = glm::normalize(r * dir);
    return ray;
}

Vec3 Camera::worldToScreenPoint(Vec3 world) const {
    return worldToScreenPoint(world, engineScreen());
}

Vec3 Camera::worldToScreenPoint(Vec3 world, Vec2 screen) const {
    const float w = std::max(1.0f, screen.x), h = std::max(1.0f, screen.y);
    const Vec3 local = glm::inverse(transform().rotation()) * (world - transform().position());
    const float tanHalf = tanHalfFieldOfView(w / h);
    // A point level with the camera would divide by zero, so it maps to the screen centre with z
    // 0. Points behind keep a negative z, which callers must check because their x and y come out
    // mirrored.
    if (std::abs(local.z) < 1e-9f) return {w / 2, h / 2, 0};
    const float nx = local.x / (local.z * tanHalf * (w / h));
    const float ny = local.y / (local.z * tanHalf);
    return {(nx + 1) / 2 * w, (ny + 1) / 2 * h, local.z};
}

Vec3 Camera::screenToWorldPoint(Vec3 p, Vec2 screen) const {
    const float w = std::max(1.0f, screen.x), h = std::max(1.0f, screen.y);
    const float tanHalf = tanHalfFieldOfView(w / h);
    const Vec3 dir(((2 * p.x / w) - 1) * tanHalf * (w / h), ((2 * p.y / h) - 1) * tanHalf, 1);
    return transform().position() + transform().rotation() * (dir * p.z);
}

Mat4 Camera::viewMatrix() const {
    // The world looks along +z; GL's eye space looks along -z, so the mirror goes last.
    const Mat4 camToWorld =
        glm::translate(Mat4(1), transform().position()) * glm::mat4_cast(transform().rotation());
    return glm::scale(Mat4(1), Vec3(1, 1, -1)) * glm::inverse(camToWorld);
}

float Camera::tanHalfFieldOfView(float aspect) const {
    const float reference = 9.0f / 16.0f;
    const float t = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
    // At 60 degrees and aspect 0.45, 0.577 grows by 1.25 to 0.722, about 71.6 degrees; times the
    // aspect, the half width stays 0.325.
    return aspect > 0 && aspect < reference ? t * reference / aspect : t;
}

Mat4 Camera::projectionMatrix(float aspect) const {
    const float n = std::max(1e-4f, nearClipPlane);
    // Keeps far beyond near, or the depth range would be zero and the projection would divide by
    // it.
    const float f = std::max(n * 1.001f, farClipPlane);
    const float a = std::max(1e-4f, aspect);
    return glm::perspective(2 * std::atan(tanHalfFieldOfView(a)), a, n, f);
}

} // namespace sm
