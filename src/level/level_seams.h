// Calls from the level flow into behaviours that later parts of the game provide (the ad pacer and
// placements, the coin spray, the reminder notifications, the settings button, the win panel's
// labels, the driver). Each stays empty until its owner fills it; an empty seam
// does nothing.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

#include <functional>
#include <string>

namespace game {

struct LevelSeams {
    // AdShower.EnterDraw(): the ad pacer's chance for an interstitial on returning to drawing.
    static inline std::function<void()> EnterDraw;
    // The banner placement on LoadingScript.me.ad_object: show (true) or hide (false).
    static inline std::function<void(bool show)> banner;
    // CoinsGiver.me.Spray(coins, PostAction.leaderboard).
    static inline std::function<void(int coins)> SprayLeaderboard;
    // The daily reminder chain rebuilt with its after-spin flag.
    static inline std::function<void(bool afterSpin)> rebuildReminders;
    // Settings_button.rolling: the restart button's hint animation.
    static inline std::function<void(bool rolling)> settingsRolling;
    // WinTextLink on the win panel: the level caption and the coins label.
    static inline std::function<void(const std::string& level, const std::string& coins)> winLabels;
    // The driver of a restarted level: instantiate the current skin under the pod at the saved
    // positions and let it reapply its saved pose.
    static inline std::function<void()> restoreDriver;
    // HardHint: whether the in-level hint of a gadget kind is waiting, and its Continue().
    static inline std::function<bool(const std::string& kind)> hintWaiting;
    static inline std::function<void(const sm::Ref<sm::Behaviour>& hint)> hintContinue;

    static void clear() {
        EnterDraw = nullptr;
        banner = nullptr;
        SprayLeaderboard = nullptr;
        rebuildReminders = nullptr;
        settingsRolling = nullptr;
        winLabels = nullptr;
        restoreDriver = nullptr;
        hintWaiting = nullptr;
        hintContinue = nullptr;
    }
};

} // namespace game
