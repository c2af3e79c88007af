// Calls from the level flow into behaviours that later parts of the game provide (the coin spray,
// the reminder notifications, the settings button, the win panel's labels, the driver, the duel
// tutorial). Each stays empty until its owner fills it; an empty seam
// does nothing.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

#include <functional>
#include <string>

namespace game {

struct LevelSeams {
    // The daily reminder chain rebuilt with its after-spin flag.
    static inline std::function<void(bool afterSpin)> rebuildReminders;
    // Settings_button.rolling: the restart button's hint animation.
    static inline std::function<void(bool rolling)> settingsRolling;
    // WinTextLink on the win panel: the level caption and the coins label.
    static inline std::function<void(const std::string& level, const std::string& coins)> winLabels;
    // The driver of a restarted level: instantiate the current skin under the pod at the saved
    // positions and let it reapply its saved pose.
    static inline std::function<void()> restoreDriver;
    // The duel tutorial's active flag is cleared when a duel starts.
    static inline std::function<void()> clearDuelTutorial;
    // A press on nothing in a duel in play: the duel car's downward glove (PvpCar.jumpAvailable ...).
    static inline std::function<void()> duelJumpTap;

    static void clear() {
        rebuildReminders = nullptr;
        settingsRolling = nullptr;
        winLabels = nullptr;
        restoreDriver = nullptr;
        clearDuelTutorial = nullptr;
        duelJumpTap = nullptr;
    }
};

} // namespace game
