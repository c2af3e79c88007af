/*
 * Binds behaviour classes to their name strings in one startup call that also pulls in the shop's
 * registrations, so callers need only this one entry point.
 */
#include "economy/register_economy_types.h"

#include "economy/coins_giver.h"
#include "economy/register_shop_types.h"
#include "economy/currency_controller.h"
#include "economy/restart_button.h"
#include "economy/victory_button.h"

namespace game {

// Content finds a behaviour by the string, so renaming a class must leave its string unchanged.
void registerEconomyTypes() {
    BehaviourTypes::add<CoinsGiver>("CoinsGiver");
    registerShopTypes();
    BehaviourTypes::add<VictoryButton>("VictoryButton");
    BehaviourTypes::add<RestartButton>("RestartButton");
    BehaviourTypes::add<CurrencyController>("CurrencyController");
}

} // namespace game
