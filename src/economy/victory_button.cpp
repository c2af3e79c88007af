#include "economy/victory_button.h"

#include "economy/coins_giver.h"
#include "economy/unpaid_award.h"
#include "duel/pvp_car.h"
#include "level/camera_object.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"
#include "vehicle/vehicle.h"

#include <algorithm>

namespace game {

int VictoryButton::DuelReward(int collectedCoins, const std::string& sceneName) {
    // The first duel is the cheap one; a poor run earns nothing rather than costing coins.
    const int reward = 2 * collectedCoins - (sceneName == "PVP 1" ? 50 : 100);
    return std::max(0, reward);
}

const char* VictoryButton::MultiplyAdType(int bonus) {
    switch (bonus) {
    case 5: return "multiply_x5";
    case 3: return "multiply_x3";
    case 2: return "multiply_x2";
    default: return "";
    }
}

void VictoryButton::onFirstFrame() {
    scr = CAMERA_OBJECT::current();
    if (getReward) {
        const PvpCar* car = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
        const int collected = car ? car->collectedCoins : 0;
        // The win panel decided the claim (and kept it in the profile) when it showed.
        coins = scr && scr->pvpReward >= 0 ? scr->pvpReward : DuelReward(collected, engine().scenes().activeName());
        if (pvpCoins) pvpCoins->text = std::to_string(coins);
    }
}

void VictoryButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    tap->tap_completed = false;
    if (getReward) {
        // The reward is paid once: a second tap while the coins fly pays nothing more.
        if (m_claimed) return;
        m_claimed = true;
        AdShower::EnterDraw();
        // The money, the trophy and the climb land together, and the award the win panel kept is
        // taken off with them: no state of the profile has one without the others.
        const bool kept = scr && scr->pvpReward >= 0;
        prefs().transaction([&] {
            // Another launch on this profile may have paid the kept claim already.
            if (kept && UnpaidAward::Settle(coins, 1).cups == 0) return;
            prefs().setInt("money", prefs().getInt("money") + coins);
            prefs().setInt("cups", prefs().getInt("cups") + 1);
            // The player climbs 1.5 % to 3 % of the places still ahead.
            const float r = random().range(0.015f, 0.03f);
            prefs().setInt("ranking_place", UnpaidAward::Climb(prefs().getInt("ranking_place"), r));
        });
        if (CoinsGiver::me) CoinsGiver::me->Spray(coins, CoinsGiver::PostAction::leaderboard);
    } else if (noThanks && !CoinsGiver::SPRAYING) {
        AdShower::EnterDraw();
        if (scr) scr->ShowOfferOrLoad(scr->coins_collected, false);
    }
}

void VictoryButton::onPress() {
    if (!watchAd || CoinsGiver::SPRAYING || !arrow) return;
    const std::string type = MultiplyAdType(arrow->current_bonus);
    if (type.empty()) return;
    // The arrow stops on the chosen multiplier only when the ad is really on its way.
    if (AdShower::ShowRewarded(type)) arrow->moving = false;
}

} // namespace game
