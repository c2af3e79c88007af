// What a win panel has won and not yet paid. The panel keeps its award in the profile in the same
// transaction that records the win ("level" or "levelPVP" raised), the payout takes it off in the
// same transaction that pays it, and a launch pays whatever a closed panel left behind, once, at the
// plain amount. So quitting (or a crash) on a win panel never loses what the player won, and no
// state of the profile pays it twice.
#pragma once

#include "boot/game.h"

namespace game {

struct UnpaidAward {
    static constexpr const char* coinsKey = "unpaid_coins"; // coins of a won level or duel not yet paid
    static constexpr const char* cupsKey = "unpaid_cups";   // trophies of a won duel not yet claimed

    // Adds a win to the kept award; call inside the transaction that records the win.
    static void Keep(int coins, int cups);
    struct Part {
        int coins = 0;
        int cups = 0;
    };
    // Takes a paid award off the kept one; call inside the payout's transaction. Returns the part
    // that was still kept: less than asked when another launch on the profile has paid it already.
    static Part Settle(int coins, int cups);
    // The duel claim's climb: the player passes 1.5 % to 3 % (the share `r`) of the places ahead.
    static int Climb(int place, float r);
    // At launch: pays what a closed win panel left (coins, and for a duel its trophy and climb) in
    // one transaction, with a line in the event log. Returns whether anything was paid.
    static bool PayLeftOver();
};

} // namespace game
