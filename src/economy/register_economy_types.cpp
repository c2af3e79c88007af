#include "economy/register_economy_types.h"

#include "economy/coins_giver.h"
#include "economy/register_shop_types.h"

namespace game {

void registerEconomyTypes() {
    BehaviourTypes::add<CoinsGiver>("CoinsGiver");
    registerShopTypes();
}

} // namespace game
