/*
 * Carries a won award through the profile: Keep adds to two stored totals, Settle takes off what a
 * payout covers, and PayLeftOver moves whatever remains into money, cups and ranking place. Keep
 * and Settle open no transaction of their own, so the caller's must surround them; PayLeftOver
 * opens its own.
 */
#include "economy/unpaid_award.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace game {

namespace {
// Callers add in 64 bits and cut the sum here, so a total near INT_MAX stops there instead of
// overflowing.
int clampToInt(int64_t value) {
    return static_cast<int>(std::clamp<int64_t>(value, INT_MIN, INT_MAX));
}
// A kept amount as the game can pay it: a damaged negative value pays nothing.
int kept(const char* key) {
    return std::max(0, prefs().getInt(key));
}
} // namespace

void UnpaidAward::Keep(int coins, int cups) {
    prefs().setInt(coinsKey, clampToInt(int64_t{kept(coinsKey)} + std::max(0, coins)));
    prefs().setInt(cupsKey, clampToInt(int64_t{kept(cupsKey)} + std::max(0, cups)));
}

UnpaidAward::Part UnpaidAward::Settle(int coins, int cups) {
    const Part was{kept(coinsKey), kept(cupsKey)};
    // With 50 coins kept and 80 asked, 50 are taken and 0 stay; neither total can drop below zero.
    const Part taken{std::min(was.coins, std::max(0, coins)), std::min(was.cups, std::max(0, cups))};
    prefs().setInt(coinsKey, was.coins - taken.coins);
    prefs().setInt(cupsKey, was.cups - taken.cups);
    return taken;
}

// The cast drops the fraction: place 210 at 0.02 moves 4 to 206, but place 33 at 0.03 gives 0.99,
// cut to 0, and stays.
int UnpaidAward::Climb(int place, float r) {
    return place - static_cast<int>(r * static_cast<float>(place));
}

bool UnpaidAward::PayLeftOver() {
    const int coins = kept(coinsKey);
    const int cups = kept(cupsKey);
    if (coins == 0 && cups == 0) return false;
    const bool paid = prefs().transaction([&] {
        prefs().setInt("money", clampToInt(int64_t{prefs().getInt("money")} + coins));
        if (cups > 0) {
            prefs().setInt("cups", clampToInt(int64_t{prefs().getInt("cups")} + cups));
            int place = prefs().getInt("ranking_place");
            // One climb per trophy, as each claim would have made; a place too low to move stops it.
            for (int i = 0; i < cups; ++i) {
                const int next = Climb(place, random().range(0.015f, 0.03f));
                if (next == place) break;
                place = next;
            }
            prefs().setInt("ranking_place", place);
        }
        prefs().setInt(coinsKey, 0);
        prefs().setInt(cupsKey, 0);
    });
    // A failed transaction counts as nothing paid and leaves no line in the event log.
    if (!paid) return false;
    std::string what = std::to_string(coins) + (coins == 1 ? " coin" : " coins");
    if (cups > 0) what += " and " + std::to_string(cups) + (cups == 1 ? " trophy" : " trophies");
    EventLog::instance().record("economy",
                                "paid " + what + " won on a win panel that was closed before the payout");
    log::debug("paid " + what + " left unpaid on a closed win panel");
    return true;
}

} // namespace game
