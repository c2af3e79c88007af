/*
 * Registers the finish with the level controller, then casts rays from it to find the road and
 * lays tiles where they hit. Registration comes first and does not depend on a tile being
 * available.
 */
#include "world/finish.h"

#include "boot/level_manager.h"
#include "level/camera_object.h"
#include "platform/physics/physics.h"
#include "world/world_generation.h"

namespace game {

void Finish::onCreate() {
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (scr) scr->finish = &object();
    WorldGeneration* gen = WorldGeneration::current();
    SceneObject* tile = gen ? gen->GetFinTile() : nullptr;
    if (!tile) return;
    const Vec3 f = transform().position();
    // A ray that meets nothing, or something not tagged "ground", lays no tile.
    auto ground = [](const std::optional<RaycastHit>& hit) {
        return hit && hit->object && hit->tag == "ground";
    };
    if (!scr || scr->horizontal) {
        const auto hit =
            Physics::raycast(Vec3(f.x, f.y + 10, 3), Vec3(0, -1, 0), Physics::kInfinity, Physics::kAllLayers);
        if (!ground(hit)) return;
        // The tile takes the road piece's rotation, so it lies flush on a slope.
        const Quat rotation = hit->object->transform().rotation();
        instantiate(*tile, Vec3(hit->point.x, hit->point.y, 4), rotation);
        if (LevelManager::PVP && LevelManager::me) {
            // No second ray is cast: the enemy's tile is the player's hit point moved by shift,
            // which relies on both roads having the same shape.
            const Vec3 shift = LevelManager::me->shift;
            instantiate(*tile, Vec3(hit->point.x + shift.x, hit->point.y + shift.y, shift.z + 4), rotation);
        }
        return;
    }
    // Vertical level: one tile on each side wall.
    const auto right =
        Physics::raycast(Vec3(f.x, f.y, 3), Vec3(1, 0, 0), Physics::kInfinity, Physics::kAllLayers);
    if (ground(right))
        instantiate(*tile, Vec3(right->point.x, right->point.y, 4), quatFromEuler(Vec3(0, 0, 90)));
    const auto left =
        Physics::raycast(Vec3(f.x, f.y, 3), Vec3(-1, 0, 0), Physics::kInfinity, Physics::kAllLayers);
    if (ground(left))
        instantiate(*tile, Vec3(left->point.x, left->point.y, 4), quatFromEuler(Vec3(0, 0, 270)));
}

} // namespace game
