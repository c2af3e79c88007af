/*
 * Merges this road's bounds into WorldGeneration, then clones the road for the second lane of a
 * duel.
 */
#include "duel/world_limits.h"

#include "boot/level_manager.h"
#include "world/world_generation.h"

namespace game {

void WorldLimits::onCreate() {
    me = this;
    auto* gen = engine().findBehaviour<WorldGeneration>();
    if (!gen) return;
    // Bounds only ever widen here, so several roads can be merged in any order.
    gen->max_x = std::max(gen->max_x, max_x);
    gen->max_y = std::max(gen->max_y, max_y);
    gen->min_x = std::min(gen->min_x, min_x);
    gen->min_y = std::min(gen->min_y, min_y);
}

void WorldLimits::onFirstFrame() {
    // The clone carries this behaviour too; the z test stops it from cloning itself again once
    // shift has put it at 5 or beyond.
    if (!LevelManager::PVP || transform().position().z >= 5 || !LevelManager::me) return;
    // The enemy's lane gets its own copy of the whole road.
    SceneObject* copy = instantiate(object(), transform().position() + LevelManager::me->shift, transform().rotation());
    copy->setName(object().name() + "_enemy");
}

} // namespace game
