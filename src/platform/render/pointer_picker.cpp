/*
 * Builds the function that turns a pointer pixel into the object under it, checking for physics
 * first so that the canvas layout and camera lookup are skipped when nothing could be hit.
 */
#include "platform/render/pointer_picker.h"

#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"

namespace sm {

PointerPicker makeCameraPicker() {
    return [](Vec2 pixel) -> SceneObject* {
        if (!Physics::isInstalled()) return nullptr;
        Canvas::updateAll();
        const Camera* cam = Camera::main();
        if (!cam) return nullptr;
        const Ray ray = cam->screenPointToRay(pixel);
        const float reach = cam->farClipPlane - cam->nearClipPlane;
        // Written as a negation so that a NaN distance gives up too.
        if (!(reach > 0)) return nullptr;
        const auto hit = Physics::raycast(ray.origin, ray.direction, reach, Physics::defaultRaycastLayers());
        return hit ? hit->object : nullptr;
    };
}

} // namespace sm
