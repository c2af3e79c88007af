#include "platform/render/canvas.h"

#include "platform/engine.h"
#include "platform/render/camera.h"
#include "platform/render/image.h"
#include "platform/render/registry.h"
#include "platform/render/text.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <cmath>

namespace sm {

Canvas::~Canvas() {
    EnabledSet<Canvas>::remove(this);
}

void Canvas::onEnable() {
    EnabledSet<Canvas>::add(this);
    updateLayout();
}

void Canvas::onDisable() {
    EnabledSet<Canvas>::remove(this);
}

Vec2 Canvas::pixelScale(int screenWidth, int screenHeight) {
    // The whole reference canvas fits on any screen shape: the smaller of the two ratios wins, and
    // the canvas sits centred with the world showing around it.
    const float s = std::min(static_cast<float>(std::max(1, screenWidth)) / 720.0f,
                             static_cast<float>(std::max(1, screenHeight)) / 1280.0f);
    return {s, s};
}

Camera* Canvas::camera() const {
    return renderMode == CanvasMode::Camera ? Camera::main() : nullptr;
}

namespace {

bool near(Vec3 a, Vec3 b) {
    return glm::all(glm::lessThanEqual(glm::abs(a - b), Vec3(1e-6f) * (1.0f + glm::abs(b))));
}

} // namespace

void Canvas::updateLayout() {
    int w = 720, h = 1280;
    if (Engine::exists()) {
        w = Engine::get().input().screenWidth();
        h = Engine::get().input().screenHeight();
    }
    const Vec2 ps = pixelScale(w, h);
    Vec3 pos, scale;
    Quat rot(1, 0, 0, 0);
    if (Camera* cam = camera()) {
        const float d = planeDistance;
        // Pixels per unit times world units per pixel: on any shape this comes to the 9:16 view's
        // 2 d tan(fov / 2) / 1280 (the camera widens its view on taller screens exactly as the
        // canvas shrinks), worked out in that form so every shape gets the same world size to the bit.
        const float worldPerUnit = 2 * d * cam->tanHalfFieldOfView(9.0f / 16.0f) / 1280.0f;
        rot = cam->transform().rotation();
        pos = cam->transform().position() + rot * Vec3(0, 0, d);
        scale = Vec3(worldPerUnit);
    } else {
        pos = Vec3(static_cast<float>(w) / 2, static_cast<float>(h) / 2, 0);
        scale = Vec3(ps.x, ps.y, ps.y);
    }
    Transform& t = transform();
    if (Transform* p = t.parent()) {
        const Vec3 ps3 = p->lossyScale();
        scale /= glm::max(glm::abs(ps3), Vec3(1e-12f)) * glm::sign(ps3 + Vec3(1e-30f));
    }
    // Only real changes touch the transform: its version tells the physics layer to re-sync.
    if (!near(t.position(), pos)) t.setPosition(pos);
    const Quat cur = t.rotation();
    if (std::abs(glm::dot(cur, rot)) < 1 - 1e-7f) t.setRotation(rot);
    if (!near(t.localScale(), scale)) t.setLocalScale(scale);
}

void Canvas::updateAll() {
    // Copy: a layout change may enable or disable nothing, but stay safe against re-entry.
    const std::vector<Canvas*> all = EnabledSet<Canvas>::list();
    for (Canvas* c : all)
        c->updateLayout();
}

Rect elementRect(const SceneObject& element) {
    if (const Image* i = element.getBehaviour<Image>()) return i->rect();
    if (const Text* t = element.getBehaviour<Text>()) return t->rect();
    return {};
}

} // namespace sm
