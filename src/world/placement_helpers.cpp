/*
 * Adjusts pieces of a level once they are in the scene. The first-frame hooks replace a renderer's
 * materials, halve a platform's height, or attach a stripped display model to the spawner. The
 * coin dropper instead polls a flag on its ticks and clears it, so one request gives one row.
 */
#include "world/placement_helpers.h"

#include "platform/physics/collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/render/mesh_renderer.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "world/world_generation.h"

namespace game {

void PlatRotPainter::onFirstFrame() {
    WorldGeneration* world = WorldGeneration::current();
    MeshRenderer* renderer = object().getBehaviour<MeshRenderer>();
    if (!world || !renderer) return;
    std::shared_ptr<Material> m =
        type == Type::road ? world->GetRotMaterialMain() : world->GetRotMaterialCenter();
    // The assignment replaces the whole list, so the renderer ends with a single material.
    if (m) renderer->materials = {m};
}

void PlatformSizeFixer::onFirstFrame() {
    if (!WorldGeneration::classic) return;
    Vec3 s = transform().localScale();
    s.y *= 0.5f;
    transform().setLocalScale(s);
}

void ToolSpawner::onFirstFrame() {
    // A negative index means not drawn yet. The first spawner draws both indices, whatever its own
    // type, and later ones reuse them until the reset.
    if (globalWheelRandom < 0) globalWheelRandom = levelRandom().range(0, 5);
    if (globalGloveRandom < 0) globalGloveRandom = levelRandom().range(0, 5);
    // Every spawner starting within this second shows the same models.
    invoke("ResetRandom", 1.0, &ToolSpawner::ResetRandom);
    UI_Controller* bar = UI_Controller::current();
    if (!bar) return;
    const std::vector<Ref<SceneObject>>& list = type == Type::wheel ? bar->wheels : bar->gloves;
    const int index = type == Type::wheel ? globalWheelRandom : globalGloveRandom;
    if (index >= static_cast<int>(list.size()) || !list[static_cast<size_t>(index)]) return;
    SceneObject* copy = instantiate(*list[static_cast<size_t>(index)], &transform());
    // A model only: it neither falls nor can be picked up.
    if (object().compareTag("wheel"))
        if (auto* rb = copy->getBehaviour<RigidBody>()) destroy(rb);
    if (auto* tool = copy->getBehaviour<ToolScript>()) destroy(tool);
    if (auto* grab = copy->getBehaviour<SphereCollider>()) destroy(grab);
}

void ToolSpawner::ResetRandom() {
    globalWheelRandom = -1;
    globalGloveRandom = -1;
}

void Coin_Spawner::frameTick() {
    if (!spawn) return;
    spawn = false;
    if (!coin) return;
    const Vec3 p = transform().position();
    for (int i = 0; i < coins; ++i) {
        // Columns run from the spawner towards larger x: a distance of 3 gives offsets 0, 3 and 6.
        // The rays start 100 units up, at z = 4.
        const Vec3 from{p.x + static_cast<float>(i * distance), p.y + 100, 4};
        const auto hit = Physics::raycast(from, Vec3{0, -1, 0});
        // A miss, or a hit on anything not tagged as ground, skips that coin, so the row can come
        // out short.
        if (!hit || hit->tag != "ground") continue;
        instantiate(*coin, Vec3{hit->point.x, hit->point.y + 0.5f, hit->point.z},
                    quatFromEuler(Vec3{270, 0, 0}));
    }
}

} // namespace game
