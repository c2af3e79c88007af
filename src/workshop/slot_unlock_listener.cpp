/*
 * Passes a press on to the ad service, then polls the static reward flag and opens the parent
 * slot.
 */
#include "workshop/slot_unlock_listener.h"

#include "services/ad_shower.h"
#include "workshop/workshop_controller.h"
#include "workshop/workshop_slot.h"

namespace game {

void SlotUnlockListener::onPress() {
    AdShower::ShowRewarded("unlock_slot");
}

void SlotUnlockListener::frameTick() {
    if (!unlock) return;
    // Cleared first, so one reward opens one slot.
    unlock = false;
    if (Transform* slot = transform().parent())
        if (auto* s = slot->object().getBehaviour<WorkshopSlot>()) s->locked = false;
    if (WorkshopController* board = WorkshopController::me.get()) {
        if (board->unlockAvailable && board->unlockAvailable.get() == &transform().parent()->object())
            board->unlockAvailable = nullptr;
        // Saving after the unlock stores the slot as open and refreshes emptySlots.
        board->SaveSlots();
    }
    destroy(&object());
}

} // namespace game
