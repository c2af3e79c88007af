// Calls from the coin rewards into behaviours another part of the game provides: the spin wheel's
// release after its payout has landed. Empty until its owner fills it; an empty seam does nothing.
#pragma once

#include <functional>

namespace game {

struct EconomySeams {
    // SpinButton.spinning := false.
    static inline std::function<void()> releaseWheel;

    static void clear() { releaseWheel = nullptr; }
};

} // namespace game
