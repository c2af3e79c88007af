// SlotUnlockListener: sits on the lock cover of the board slot offered for unlocking. A press asks
// for the rewarded ad; the reward (SlotUnlockListener::unlock) opens the slot.
#pragma once

#include "boot/game.h"

namespace game {

class SlotUnlockListener final : public Behaviour {
public:
    // Set by the "unlock_slot" reward; waits here until a listener takes it.
    static inline bool unlock = false;

    void onPress() override;
    void frameTick() override;
};

} // namespace game
