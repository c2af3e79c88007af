// Calls from start-up into behaviours that later parts of the game provide (the interstitial
// placement). Each stays empty until its owner fills it at creation; an empty seam does nothing.
#pragma once

#include <functional>
#include <string>

namespace game {

struct Seams {
    // The interstitial placement's InitializeInterstitialAds().
    static inline std::function<void()> initializeInterstitialAds;

    static void clear() {
        initializeInterstitialAds = nullptr;
    }
};

} // namespace game
