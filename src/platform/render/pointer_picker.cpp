#include "platform/render/pointer_picker.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/registry.h"
#include "platform/scene_object.h"

#include <algorithm>

namespace sm {

namespace {

// The canvas that draws this object: its outermost enabled canvas (a canvas inside another one draws
// as part of it), or nullptr for a world object.
const Canvas* drawingCanvas(const SceneObject& o) {
    const Canvas* found = nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (const Canvas* c = t->object().getBehaviour<Canvas>(); c && c->enabled()) found = c;
    return found;
}

bool isOverlay(const Canvas* c) {
    return c && c->renderMode == CanvasMode::Overlay;
}

} // namespace

PointerPicker makeCameraPicker() {
    return [](Vec2 pixel) -> SceneObject* {
        if (!Physics::isInstalled()) return nullptr;
        Canvas::updateAll();
        const unsigned layers = Physics::defaultRaycastLayers();

        // Overlay canvases are drawn over everything, the highest sorting order on top, in a world
        // space of screen pixels (y up) seen from -z: a press goes to the nearest collider of the
        // topmost overlay under the pointer before the world gets a ray.
        std::vector<const Canvas*> overlays;
        for (const Canvas* c : EnabledSet<Canvas>::list())
            if (isOverlay(c) && c->object().activeInHierarchy() && drawingCanvas(c->object()) == c)
                overlays.push_back(c);
        std::stable_sort(overlays.begin(), overlays.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder > b->sortingOrder; });
        for (size_t i = 0; i < overlays.size();) {
            size_t end = i;
            while (end < overlays.size() && overlays[end]->sortingOrder == overlays[i]->sortingOrder) ++end;
            const std::function<bool(const Collider&)> inLayer = [&](const Collider& col) {
                const Canvas* c = drawingCanvas(col.object());
                return std::find(overlays.begin() + i, overlays.begin() + end, c) != overlays.begin() + end;
            };
            // In front of everything the overlay holds: its children stand within a few hundred
            // canvas units of its plane.
            const float front = overlays[i]->transform().position().z - 1e5f;
            if (const auto hit = Physics::raycast({pixel.x, pixel.y, front}, {0, 0, 1}, Physics::kInfinity,
                                                  layers, inLayer))
                return hit->object;
            i = end;
        }

        const Camera* cam = Camera::main();
        if (!cam) return nullptr;
        const Ray ray = cam->screenPointToRay(pixel);
        const float reach = cam->farClipPlane - cam->nearClipPlane;
        if (!(reach > 0)) return nullptr;
        // The overlays' colliders live in pixel space, not in the world the camera sees.
        const std::function<bool(const Collider&)> inWorld = [](const Collider& col) {
            return !isOverlay(drawingCanvas(col.object()));
        };
        const auto hit = Physics::raycast(ray.origin, ray.direction, reach, layers, inWorld);
        return hit ? hit->object : nullptr;
    };
}

} // namespace sm
