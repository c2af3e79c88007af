// VictoryButton: a button of the win panels. The level win panel's no-thanks button takes the
// plain payout and its multiply button asks for the rewarded ad of the multiplier under the arrow;
// the duel win panel's claim button pays the duel reward and climbs the ranking.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"
#include "world/multiply_arrow.h"

namespace game {

class CAMERA_OBJECT;

class VictoryButton final : public Behaviour {
public:
    bool getReward = false; // the duel win panel's claim button
    bool watchAd = false;   // the level win panel's multiply button
    bool noThanks = false;  // the level win panel's plain payout
    Ref<MultiplyArrow> arrow;
    Ref<Text> pvpCoins;     // shows the duel reward
    int coins = 0;          // the duel reward, computed on the first frame
    Ref<CAMERA_OBJECT> scr;

    static constexpr auto fields = std::tuple{
        field("getReward", &VictoryButton::getReward), field("watchAd", &VictoryButton::watchAd),
        field("noThanks", &VictoryButton::noThanks), field("arrow", &VictoryButton::arrow),
        field("pvpCoins", &VictoryButton::pvpCoins), field("coins", &VictoryButton::coins)};

    // The duel reward for the coins the duel car collected in scene `sceneName`; never below 0.
    static int DuelReward(int collectedCoins, const std::string& sceneName);
    // The rewarded-ad type of a multiplier under the arrow, or "" for none.
    static const char* MultiplyAdType(int bonus);

    void onFirstFrame() override;
    void frameTick() override;
    void onPress() override;

private:
    bool m_claimed = false; // the duel reward has been paid
};

} // namespace game
