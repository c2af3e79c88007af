// The profile's boot defaults and the remote-configuration fill. Each default is written only when
// its key is absent, so nothing a player earned is ever overwritten.
#pragma once

#include <cstdint>
#include <string>
#include <functional>

namespace game {

struct ProfileDefaults {
    // Sets the progress and index keys that hold values the game cannot use (another kind, out of
    // range) to their defaults, one warning each naming key and value. Every usable value stays.
    static void ReplaceUnusable();
    // Writes every boot default in order; `nowUnixSeconds` is the value of "next_spin".
    static void Write(int64_t nowUnixSeconds);
    // Fills "first_ad" and then "ad_limit" from remote values, each only while absent.
    static void FillRemoteConfig(const std::function<std::string(const std::string&)>& remoteValue);
};

} // namespace game
