/*
 * Ties each duel and glove behaviour class to a string name through BehaviourTypes, one call per
 * class.
 */
#include "duel/register_duel_types.h"

#include "duel/count_down.h"
#include "duel/duel_button.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "duel/pvp_tutor_trigger.h"
#include "duel/world_limits.h"
#include "gadgets/glove.h"
#include "gadgets/glove_collider.h"

namespace game {

// Content looks types up by these strings, so renaming a class must not change its string. A new
// duel behaviour needs its own line here.
void registerDuelTypes() {
    BehaviourTypes::add<PvpCar>("PvpCar");
    BehaviourTypes::add<PvpCarFixer>("PvpCarFixer");
    BehaviourTypes::add<CountDown>("CountDown");
    BehaviourTypes::add<DuelButton>("DuelButton");
    BehaviourTypes::add<Enemy>("Enemy");
    BehaviourTypes::add<FollowEnemy>("FollowEnemy");
    BehaviourTypes::add<CarSpawner>("CarSpawner");
    BehaviourTypes::add<WorldLimits>("WorldLimits");
    BehaviourTypes::add<PvpTutorTrigger>("PvpTutorTrigger");
    BehaviourTypes::add<PvpHint>("PvpHint");
    BehaviourTypes::add<Glove>("Glove");
    BehaviourTypes::add<GloveCollider>("GloveCollider");
}

} // namespace game
