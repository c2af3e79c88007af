// Temporary stand-in for the ad pacer's rewarded ads until the ads land: no ad is ever shown, so a
// rewarded choice stays where it is (the multiplier keeps swinging, the skip waits).
#pragma once

#include "platform/log.h"

#include <string>

namespace game::pending_ads {

inline bool ShowRewarded(const std::string& type) {
    sm::log::debug("rewarded ad \"" + type + "\" asked for; no ads in this build yet");
    return false;
}

} // namespace game::pending_ads
