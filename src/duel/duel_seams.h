// Calls from the duel entry into behaviours that other parts of the game provide: the menu's duel
// offer flag and the rewarded ad. Each stays empty until its owner fills it; an empty seam does
// nothing and reads as "not offered".
#pragma once

#include <functional>
#include <string>

namespace game {

struct DuelSeams {
    // FeatureButton.callOffer: the duel panel was opened from the drawing screen; read and cleared.
    static inline std::function<bool()> callOffer;
    static inline std::function<void()> clearCallOffer;
    // AdShower.ShowRewarded(type).
    static inline std::function<void(const std::string& type)> ShowRewarded;

    static void clear() {
        callOffer = nullptr;
        clearCallOffer = nullptr;
        ShowRewarded = nullptr;
    }
};

} // namespace game
