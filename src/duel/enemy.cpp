/*
 * Places the duel's enemy: the spawner picks a template by attempt number, creates it and removes
 * itself, while followers track the first child of the published enemy car.
 */
#include "duel/enemy.h"

#include "boot/level_manager.h"
#include "world/world_generation.h"

namespace game {

void FollowEnemy::Follow() {
    if (!Enemy::me || Enemy::me->transform().childCount() == 0) return;
    transform().setPosition(Enemy::me->transform().child(0).position() + shift);
}

void CarSpawner::onCreate() {
    if (cars.empty()) {
        log::warn(object().name() + ": CarSpawner has no car templates; the duel runs without an enemy");
        destroy(&object());
        return;
    }
    // The attempt counter is raised before each duel, so each new duel meets the next car.
    const int n = static_cast<int>(cars.size());
    // With 18 cars, attempt 1 gives index 0, 18 gives 17 and 19 wraps to 0. Adding n before the
    // second remainder keeps attempt 0 in range: it gives 17, not -1.
    const int index = ((prefs().getInt("levelPVPattempt") - 1) % n + n) % n;
    if (const Ref<SceneObject>& car = cars[static_cast<size_t>(index)]) {
        Vec3 at = transform().position();
        if (!WorldGeneration::classic) at.y += 0.25f;
        instantiate(*car, at, transform().rotation());
    } else {
        log::warn(object().name() + ": CarSpawner car " + std::to_string(index) + " is missing");
    }
    destroy(&object());
}

} // namespace game
