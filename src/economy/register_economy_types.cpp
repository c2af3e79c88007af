#include "economy/register_economy_types.h"

#include "economy/coins_giver.h"

namespace game {

void registerEconomyTypes() { BehaviourTypes::add<CoinsGiver>("CoinsGiver"); }

} // namespace game
