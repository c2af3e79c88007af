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
    unlock = false;
    Transform* slot = transform().parent();
    WorkshopSlot* opened = slot ? slot->object().getBehaviour<WorkshopSlot>() : nullptr;
    WorkshopController* board = WorkshopController::me.get();
    // Read first: another game may have opened the slot and put an item there, which stays.
    prefs().transaction([&] {
        if (board) board->ReadBoard();
        if (opened) opened->locked = false;
        if (board) {
            if (board->unlockAvailable && slot && board->unlockAvailable.get() == &slot->object())
                board->unlockAvailable = nullptr;
            board->SaveSlots({opened});
        }
    });
    destroy(&object());
}

} // namespace game
