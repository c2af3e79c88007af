// CoinsGiver: the coin spray. Coin icons burst out of the giver's point of the interface and fly,
// one by one, into the coin counter. The coins are already in "money" when a spray starts: the spray
// is presentation plus the follow-up step that runs when the last coin lands (the post-win flow,
// the ranking board after a duel, the wheel's release after a spin).
#pragma once

#include "boot/game.h"

namespace game {

class CoinsGiver final : public Behaviour {
public:
    enum class PostAction : int { restart = 0, leaderboard = 1, showOffer = 2, wheel = 3 };

    static inline Ref<CoinsGiver> me; // the giver whose object was shown most recently for the first time
    static inline bool SPRAYING = false; // coins of a spray are still flying
    static inline int COINS = 0;         // coins of the spray not yet landed

    Ref<SceneObject> target;     // the coin counter icon the coins fly to
    Ref<SceneObject> coinPrefab; // one coin icon
    int steps = 50;              // burst steps per coin
    int flySteps = 50;           // fly steps of a coin that starts as far from the target as the giver
    PostAction postAction = PostAction::restart;

    static constexpr auto fields = std::tuple{
        field("target", &CoinsGiver::target), field("coinPrefab", &CoinsGiver::coinPrefab),
        field("steps", &CoinsGiver::steps), field("flySteps", &CoinsGiver::flySteps),
        field("postAction", &CoinsGiver::postAction)};

    // Starts a spray of `coins` coins; `_postAction` runs when the last one lands (at once for none).
    void Spray(int coins, PostAction _postAction);

    void onFirstFrame() override;
    void onDisable() override;

    // Where the post-win flow goes after level L (the number of the level just won).
    enum class AfterWin { rate, skinOffer, duelOffer, nextLevel };
    static AfterWin PostWinChoice(int L, bool appRated, bool skinAvailable);

private:
    Routine Burst(int k, int stepsOfCoin, Ref<SceneObject> coin, int angle, float speed);
    Routine Fly(int j, int n, Ref<SceneObject> coin, Vec3 start);
    void FinalizeIt();
    bool IsSkinAvailable() const;
    void PostWin();

    // The giver whose spray is running: its coins' landings end the count.
    static inline Ref<CoinsGiver> s_spraying;
};

} // namespace game
