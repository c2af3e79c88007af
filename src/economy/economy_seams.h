// Calls from the coin rewards into behaviours another part of the game provides: the duel car's
// collected coins. Empty until its owner fills it; an empty seam does nothing.
#pragma once

#include <functional>

namespace game {

struct EconomySeams {
    // collectedCoins of the duel car on Vehicle.me (0 without one).
    static inline std::function<int()> duelCollectedCoins;

    static void clear() {
        duelCollectedCoins = nullptr;
    }
};

} // namespace game
