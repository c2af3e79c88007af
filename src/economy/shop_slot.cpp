/*
 * Acts on a tapped item according to its profile state: 1 selects it and refreshes the shop and
 * vehicle, 2 asks for an ad.
 */
#include "economy/shop_slot.h"

#include "economy/shop_controller.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"
#include "vehicle/vehicle.h"

namespace game {

void ShopSlot::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    const int v = prefs().getInt(mySlotKey + std::to_string(id));
    if (v == 1) {
        prefs().setInt(myKey, id);
        if (ShopController::me) ShopController::me->RefreshShop();
        if (Vehicle* vehicle = Vehicle::current()) vehicle->Clear();
    } else if (v == 2) {
        // Stored before the ad is requested, so the id is already in place when the reward
        // arrives.
        UNLOCK_ID = id;
        AdShower::ShowRewarded("unlock_skin_shop");
    }
}

} // namespace game
