// The camera: a perspective view along the object's +z with its up axis, the sky it draws behind the
// scene and the distance fog. The main camera is the first enabled camera on an object tagged
// "MainCamera", else the first enabled camera.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"
#include "platform/math.h"

#include <tuple>

namespace sm {

// A half-line in world space.
struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 pointAt(float distance) const { return origin + direction * distance; }
};

class Camera : public Behaviour {
public:
    // Vertical, degrees, on a 9:16 screen or a wider one. A screen taller than 9:16 widens it so the
    // view keeps the 9:16 width, just as the canvases keep their whole 720 x 1280 reference: the
    // world and the camera canvases (a vehicle being built) keep their sizes on every shape.
    float fieldOfView = 60;
    float nearClipPlane = 0.3f; // world units
    float farClipPlane = 1000;  // world units
    bool drawSky = true;        // sky gradient; else cleared to `backgroundColor`
    Color skyTop{0.33f, 0.63f, 0.98f, 1};
    Color skyHorizon{0.82f, 0.93f, 1.0f, 1};
    Color backgroundColor{0.2f, 0.2f, 0.25f, 1};
    float fogStart = 80; // distance where the fog begins, world units
    float fogEnd = 500;  // distance where everything is the horizon colour; 0 turns fog off

    static constexpr auto fields = std::tuple{field("fieldOfView", &Camera::fieldOfView),
                                              field("nearClipPlane", &Camera::nearClipPlane),
                                              field("farClipPlane", &Camera::farClipPlane),
                                              field("drawSky", &Camera::drawSky),
                                              field("skyTop", &Camera::skyTop),
                                              field("skyHorizon", &Camera::skyHorizon),
                                              field("backgroundColor", &Camera::backgroundColor),
                                              field("fogStart", &Camera::fogStart),
                                              field("fogEnd", &Camera::fogEnd)};

    // The main camera, or nullptr when no camera is enabled.
    static Camera* main();

    // The ray from the near plane through a pixel (y up from the bottom) of a screen of the given
    // size; without a size, the engine's screen size.
    Ray screenPointToRay(Vec2 pixel, Vec2 screenSize) const;
    Ray screenPointToRay(Vec2 pixel) const;
    // Pixel position (y up) of a world point, with z its distance in front of the camera.
    Vec3 worldToScreenPoint(Vec3 world, Vec2 screenSize) const;
    Vec3 worldToScreenPoint(Vec3 world) const;
    // World point at pixel (x, y) and distance z in front of the camera.
    Vec3 screenToWorldPoint(Vec3 pixelAndDistance, Vec2 screenSize) const;

    // World to view matrix and projection for an aspect ratio (width / height), in the renderer's
    // clip conventions.
    Mat4 viewMatrix() const;
    Mat4 projectionMatrix(float aspect) const;
    // Tangent of half the vertical view angle on a screen of this aspect (width / height).
    float tanHalfFieldOfView(float aspect) const;

    ~Camera() override;
    void onEnable() override;
    void onDisable() override;
};

} // namespace sm
