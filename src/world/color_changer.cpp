/*
 * Dresses a road piece from what WorldGeneration supplies and adds wall points to its allPoints
 * list. Materials are set in either look, while mesh, thickness, side marks and wall points belong
 * to the classic look alone. The collider swap waits for the first frame, so its box is measured
 * on the mesh that onCreate chose.
 */
#include "world/color_changer.h"

#include "boot/level_manager.h"
#include "platform/physics/box_collider.h"
#include "platform/render/mesh_renderer.h"
#include "world/world_generation.h"

namespace game {

void ColorChanger::onCreate() {
    WorldGeneration* gen = WorldGeneration::current();
    if (!gen) return;
    if (auto* rend = object().getBehaviour<MeshRenderer>()) rend->setMaterials(gen->GetRoadMaterial());
    if (!WorldGeneration::classic) return;
    auto* filter = object().getBehaviour<MeshFilter>();
    const bool playerSide = transform().position().z < 5;
    Vec3 scale = transform().localScale();
    if (!cylinder) {
        // Straight piece.
        if (filter && gen->GetRoadMeshCube()) filter->mesh = gen->GetRoadMeshCube();
        if (playerSide) scale.y *= gen->GetRoadThickness();
        transform().setLocalScale(scale);
        if (gen->classicRoadSideMark) {
            for (float side : {2.0f, -2.0f}) {
                SceneObject* mark = instantiate(*gen->classicRoadSideMark, &transform());
                // The marks are children, so these values are multiplied by the piece's own scale:
                // at a y scale of 2, the 0.5 lifts a mark by one world unit.
                mark->transform().setLocalPosition(mark->transform().localPosition() + Vec3(0, 0.5f, side));
                mark->transform().setLocalScale(Vec3(1, 0.05f, 0.1f));
            }
        }
        return;
    }
    // Joint piece.
    if (filter && gen->GetRoadMeshCylinder()) filter->mesh = gen->GetRoadMeshCylinder();
    if (playerSide) {
        // A joint thickens in x and y alike to stay round, whereas a straight piece thickens in y
        // alone and keeps its x size.
        scale.x *= gen->GetRoadThickness();
        scale.y *= gen->GetRoadThickness();
    }
    transform().setLocalScale(scale);
    // The enemy side's copy of the road registers nothing.
    if (!blockWall && playerSide) gen->allPoints.push_back({ID, transform().position(), border});
}

void ColorChanger::onFirstFrame() {
    if (!LevelManager::PVP || !border || transform().position().z > 5) return;
    if (auto* old = object().getBehaviour<Collider>()) destroy(old);
    auto* box = object().addBehaviour<BoxCollider>();
    // A new box collider fits the piece's mesh, as a collider added to a dressed piece should.
    if (auto* filter = object().getBehaviour<MeshFilter>(); filter && filter->mesh) {
        const Bounds& b = filter->mesh->bounds();
        // Bounds with a zero side would make a box without volume, so the new collider then keeps
        // its initial size.
        if (b.size().x > 0 && b.size().y > 0 && b.size().z > 0) {
            box->setSize(b.size());
            box->setCenter(b.center());
        }
    }
}

} // namespace game
