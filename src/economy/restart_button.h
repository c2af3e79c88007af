// RestartButton: a button of the lose panels: restart the level, skip it for a rewarded ad, or, after
// a lost duel, try again for a rewarded ad or go on to the next level.
#pragma once

#include "boot/game.h"

namespace game {

class RestartButton final : public Behaviour {
public:
    bool pvpRestart = false;      // the duel lose panel's try-again (rewarded ad)
    bool pvpNoThanks = false;     // the duel lose panel's no-thanks
    bool standardRestart = false; // the level lose panel's restart
    bool skipLevel = false;       // the skip panel's skip (rewarded ad)

    static constexpr auto fields = std::tuple{
        field("pvpRestart", &RestartButton::pvpRestart), field("pvpNoThanks", &RestartButton::pvpNoThanks),
        field("standardRestart", &RestartButton::standardRestart), field("skipLevel", &RestartButton::skipLevel)};

    void frameTick() override;
};

} // namespace game
