/*
 * Adds the shop, wheel and ranking behaviours to the shared BehaviourTypes table. Each entry ties
 * a C++ type to the string that content uses for it. It runs as part of registerEconomyTypes.
 */
#include "economy/register_shop_types.h"

#include "economy/get_skin_button.h"
#include "economy/leader_board.h"
#include "economy/leader_slot.h"
#include "economy/leaderboard_next_button.h"
#include "economy/shop_body_preview.h"
#include "economy/shop_button.h"
#include "economy/shop_controller.h"
#include "economy/shop_hat_changer.h"
#include "economy/shop_slot.h"
#include "economy/shop_tab.h"
#include "economy/spin_button.h"

namespace game {

// A new behaviour for these panels needs its own line here before content can name it.
void registerShopTypes() {
    BehaviourTypes::add<ShopController>("ShopController");
    BehaviourTypes::add<ShopSlot>("ShopSlot");
    BehaviourTypes::add<ShopTab>("ShopTab");
    BehaviourTypes::add<ShopButton>("ShopButton");
    BehaviourTypes::add<ShopHatChanger>("ShopHatChanger");
    BehaviourTypes::add<GetSkinButton>("GetSkinButton");
    BehaviourTypes::add<ShopBodyPreview>("ShopBodyPreview");
    BehaviourTypes::add<SpinButton>("SpinButton");
    BehaviourTypes::add<LeaderBoard>("LeaderBoard");
    BehaviourTypes::add<LeaderSlot>("LeaderSlot");
    BehaviourTypes::add<LeaderboardNextButton>("LeaderboardNextButton");
}

} // namespace game
