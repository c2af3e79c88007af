// LeaderboardNextButton: the ranking board's next button; the next level loads half a second after
// the tap.
#pragma once

#include "boot/game.h"

namespace game {

class LeaderboardNextButton final : public Behaviour {
public:
    void frameTick() override;

private:
    Routine DoAction();
    bool m_leaving = false; // the next level is on its way
};

} // namespace game
