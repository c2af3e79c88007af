#include "boot/profile_defaults.h"

#include "boot/game.h"

#include <climits>

namespace game {

namespace {
void defaultInt(const std::string& key, int value) {
    if (!prefs().hasKey(key)) prefs().setInt(key, value);
}
void defaultInt64(const std::string& key, int64_t value) {
    if (!prefs().hasKey(key)) prefs().setInt64(key, value);
}
void defaultFloat(const std::string& key, float value) {
    if (!prefs().hasKey(key)) prefs().setFloat(key, value);
}
void defaultString(const std::string& key, const std::string& value) {
    if (!prefs().hasKey(key)) prefs().setString(key, value);
}
} // namespace

void ProfileDefaults::ReplaceUnusable() {
    // Keys whose values index something or count progress: anything else leaves the game stuck (the
    // loading scene reloading for ever) or a level unwinnable (no driver, no wheels).
    struct Known {
        std::string key;
        int defaultValue, lowest, highest;
    };
    std::vector<Known> known = {{"level", 1, 1, INT_MAX - 1}, {"skin_item_current", 6, 0, 8}};
    for (int i = 1; i <= 5; ++i)
        known.push_back({"tool_" + std::to_string(i), i == 1 ? 1 : 0, 0, 5});
    for (const Known& k : known) {
        const std::optional<sm::PrefsStore::Entry> found = prefs().entry(k.key);
        if (!found) continue;
        if (found->kind == sm::PrefsStore::Kind::Int) {
            const long long value = std::stoll(found->value);
            if (value >= k.lowest && value <= k.highest) continue;
        }
        log::warn("the profile's '" + k.key + "' holds " + sm::PrefsStore::kindName(found->kind) + " " +
                  found->value + ", which the game cannot use; using its default " +
                  std::to_string(k.defaultValue));
        prefs().setInt(k.key, k.defaultValue);
    }
}

void ProfileDefaults::Write(int64_t now) {
    // Progress, economy, appearance flags and settings.
    defaultInt("level", 1);
    defaultInt("levelPVP", 1);
    defaultInt("levelPVPattempt", 0);
    defaultInt("money", 0);
    defaultInt("cups", 0);
    defaultInt("ranking_place", 5162);
    defaultInt("vip", 0);
    defaultInt("hat", 0);
    defaultInt("sound", 1);
    defaultInt("vibro", 1);
    // The last ten punch bonuses.
    for (int i = 1; i <= 10; ++i) defaultFloat("punch_" + std::to_string(i), 4.0f);
    // Workshop levels and stock.
    defaultInt("tool_1", 1);
    for (int i = 2; i <= 5; ++i) defaultInt("tool_" + std::to_string(i), 0);
    defaultInt("tool_1_Available", 13);
    for (int i = 2; i <= 5; ++i) defaultInt("tool_" + std::to_string(i) + "_Available", 15);
    // Owned colour 0 and driver skin 6.
    defaultInt("shop_item_0", 1);
    defaultInt("shop_item_current", 0);
    for (int i = 0; i <= 8; ++i) defaultInt("skin_item_" + std::to_string(i), i == 6 ? 1 : 0);
    defaultInt("skin_item_current", 6);
    // The first spin is free at once. Times keep all 64 bits, past 2038.
    defaultInt64("next_spin", now);
    // The workshop's sixteen slots.
    for (int i = 0; i < 16; ++i) {
        defaultString("slot_name_" + std::to_string(i), i < 2 ? "wheel" : i < 4 ? "none" : "locked");
        defaultInt("slot_level_" + std::to_string(i), 1);
    }
}

void ProfileDefaults::FillRemoteConfig(const std::function<std::string(const std::string&)>& remoteValue) {
    if (!prefs().hasKey("first_ad")) prefs().setString("first_ad", remoteValue("first_ad"));
    if (!prefs().hasKey("ad_limit")) prefs().setString("ad_limit", remoteValue("ad_limit"));
}

} // namespace game
