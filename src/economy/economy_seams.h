// Calls from the coin rewards into behaviours another part of the game provides: the spin wheel's
// release after its payout has landed, the duel car's collected coins. Empty until its owner fills it; an empty seam does nothing.
#pragma once

#include <functional>

namespace game {

struct EconomySeams {
    // SpinButton.spinning := false.
    static inline std::function<void()> releaseWheel;
    // collectedCoins of the duel car on Vehicle.me (0 without one).
    static inline std::function<int()> duelCollectedCoins;

    static void clear() {
        releaseWheel = nullptr;
        duelCollectedCoins = nullptr;
    }
};

} // namespace game
