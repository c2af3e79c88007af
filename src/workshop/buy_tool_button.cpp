/*
 * Turns a completed tap into a rewarded-ad request or a coin purchase, and keeps the coin button's
 * look in step with what can be bought. A frame handles the tap first and then checks
 * availability, so a purchase that empties the balance or fills the board greys the button in the
 * same frame.
 */
#include "workshop/buy_tool_button.h"

#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ad_shower.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"
#include "workshop/workshop_controller.h"

namespace game {

void BuyToolButton::onFirstFrame() {
    if (unlock) CheckButton();
}

void BuyToolButton::show(const std::shared_ptr<Sprite>& look) {
    // A missing sprite leaves the current look in place instead of blanking the button.
    if (!look) return;
    if (auto* r = object().getBehaviour<SpriteRenderer>()) r->sprite = look;
    if (auto* img = object().getBehaviour<Image>()) img->sprite = look;
}

void BuyToolButton::CheckButton() {
    WorkshopController* board = WorkshopController::me.get();
    const bool possible = board && board->emptySlots && !board->allUnlocked && prefs().getInt("money") >= price;
    // The sprite changes only when availability flips; with a price of 50, a balance of 50 is
    // enough and 49 is not.
    if (!possible && active) {
        active = false;
        show(not_touchable);
    } else if (possible && !active) {
        active = true;
        show(touchable);
    }
}

void BuyToolButton::frameTick() {
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (tap && tap->tap_completed) {
        tap->tap_completed = false;
        if (!unlock) {
            AdShower::ShowRewarded("workshop_bonus");
        } else if (active) {
            // The price, the counter and the new item land in the profile together, and only when the
            // board and the balance as the profile has them (another game may share it) allow it.
            if (WorkshopController* board = WorkshopController::me.get()) {
                board->AddNewRandom([&] {
                    const int money = prefs().getInt("money");
                    if (money < price) return false;
                    prefs().setInt("money", money - price);
                    // Raised before the kind is picked: AddNewRandom reads this counter after
                    // paying, and a value of 1 marks the first purchase.
                    const int n = prefs().getInt("workshopBuy", 0) + 1;
                    prefs().setInt("workshopBuy", n);
                    if (GA_EventSpammer::me) GA_EventSpammer::me->Send("workshopBuy " + std::to_string(n));
                    return true;
                });
            }
        }
    }
    if (unlock) CheckButton();
}

} // namespace game
