/*
 * Turns completed taps into a rewarded ad request or a random unlock, depending on the unlock
 * flag. A purchase runs through the shop controller inside one profile transaction and is
 * cancelled if that fails; the buy button's look then follows the balance and the locked items.
 */
#include "economy/shop_button.h"

#include "economy/shop_controller.h"
#include "economy/ui_look.h"
#include "services/ad_shower.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"

namespace game {

void ShopButton::CheckButton() {
    const bool enabled = ShopController::me && !ShopController::me->locked.empty() &&
                         prefs().getInt("money") >= ShopController::kPrice;
    // The look is set only when the state flips, not on every frame.
    if (enabled == active) return;
    active = enabled;
    setLook(&object(), active ? touchable : not_touchable);
}

void ShopButton::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (tap && tap->tap_completed) {
        // Cleared before the checks, so a tap during a running unlock is dropped, not kept for
        // later.
        tap->tap_completed = false;
        if (!unlock) {
            AdShower::ShowRewarded("shop_bonus");
        } else if (active && ShopController::me && !ShopController::me->unlocking) {
            ShopController* shop = ShopController::me.get();
            // The prize, the price and the counter land in the profile together.
            bool started = false;
            int bought = 0;
            const bool saved = prefs().transaction([&] {
                started = shop->UnlockRandom();
                if (!started) return;
                prefs().setInt("money", prefs().getInt("money") - ShopController::kPrice);
                bought = prefs().getInt("shopBuy", 0) + 1;
                prefs().setInt("shopBuy", bought);
            });
            // A purchase the profile refused is no purchase: the highlight stops and nothing is owned.
            if (started && !saved) shop->CancelUnlock();
            else if (started && GA_EventSpammer::me) GA_EventSpammer::me->Send("shopBuy " + std::to_string(bought));
        }
    }
    // Runs after the tap: a purchase that cuts 150 coins to 50 disables the button in the same
    // frame.
    if (unlock) CheckButton();
}

} // namespace game
