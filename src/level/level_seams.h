// Calls from the level flow into behaviours that later parts of the game provide (the driver, the
// duel tutorial). Each stays empty until its owner fills it; an empty seam does nothing.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

#include <functional>
#include <string>

namespace game {

struct LevelSeams {
    // The driver of a restarted level: instantiate the current skin under the pod at the saved
    // positions and let it reapply its saved pose.
    static inline std::function<void()> restoreDriver;
    // The duel tutorial's active flag is cleared when a duel starts.
    static inline std::function<void()> clearDuelTutorial;
    // A press on nothing in a duel in play: the duel car's downward glove (PvpCar.jumpAvailable ...).
    static inline std::function<void()> duelJumpTap;

    static void clear() {
        restoreDriver = nullptr;
        clearDuelTutorial = nullptr;
        duelJumpTap = nullptr;
    }
};

} // namespace game
