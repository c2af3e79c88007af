// AdShower: the ad pacer. Decides when an interstitial may interrupt the game on the way back to
// the drawing screen, shows rewarded ads on request and pays a watched rewarded ad by its type. It
// is the one place that knows every rewarded type; the buttons that offer an ad only pass theirs.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

class AdShower final : public Behaviour {
public:
    static inline int limit = 10;         // seconds between two full-screen ads
    static inline int timer = 0;          // seconds since the last full-screen ad closed
    static inline bool interLoaded = false; // the first interstitial has loaded
    static inline std::string rewarded_type; // the rewarded ad last asked for decides the reward

    void onCreate() override;
    void onFirstFrame() override;

    void Timer();

    // On the way (back) to the drawing screen: an interstitial when the pacing allows one.
    static void EnterDraw();
    // Remembers `type` and shows a rewarded ad if one is ready; false when none was.
    static bool ShowRewarded(const std::string& type);
    // Pays the reward of the rewarded ad last asked for.
    static void GiveReward();

    // The last level without interstitials for a "first_ad" value ("after_3" -> 3; else 0).
    static int firstFreeLevel(const std::string& firstAd);
    // Seconds between full-screen ads for an "ad_limit" value ("30_sec" -> 30; else 20).
    static int limitFor(const std::string& adLimit);
};

} // namespace game
