/*
 * Builds the ranking board once, on the first frame, in a loop over the row indices: it fills the
 * player's own row and creates the others under slotParent, higher indices standing higher. Places
 * and cups are worked out from the profile, while invented names and flags are drawn from the
 * level manager's lists. Each new row is told how far to scroll.
 */
#include "economy/leader_board.h"

#include "boot/level_manager.h"
#include "economy/leader_slot.h"
#include "platform/scene_object.h"

namespace game {

// With a = 100 and the default 50 rows and index 4, row 5 gives 141 and shows 142, row 46 gives
// 100 and shows 101, and row 47 shows 99.
int LeaderBoard::PlaceOf(int a, int i, int count, int mine) {
    // The invented rows skip the player's own place, so the numbers run on unbroken past the row.
    const int k = a + count - i - mine;
    return k >= a ? k + 1 : k;
}

// The upper bound matches PlaceOf: by default rows 47 to 49 rank ahead of the player and show one
// cup more.
int LeaderBoard::CupsOf(int c, int i, int count, int mine) {
    if (i < mine) return c - 1;
    if (i > count - mine) return c + 1;
    return c;
}

void LeaderBoard::SetPlaceText(Text* text, int i, bool myself) {
    if (!text) return;
    const int a = prefs().getInt("ranking_place");
    text->text = "#" + std::to_string(myself ? a : PlaceOf(a, i, slotsCount, myID));
}

void LeaderBoard::SetNameText(Text* text, bool myself) {
    if (!text) return;
    if (myself) {
        text->text = "Player";
        return;
    }
    // Rows draw independently, so names can repeat; without a list the row keeps its own text.
    const LevelManager* levels = LevelManager::me.get();
    if (levels && !levels->names.empty())
        text->text = levels->names[static_cast<size_t>(random().range(0, static_cast<int>(levels->names.size())))];
}

void LeaderBoard::SetValueText(Text* text, int i, bool myself) {
    if (!text) return;
    const int c = prefs().getInt("cups");
    text->text = std::to_string(myself ? c : CupsOf(c, i, slotsCount, myID));
}

void LeaderBoard::onFirstFrame() {
    for (int i = 0; i < slotsCount; ++i) {
        if (i == myID) {
            if (!mySlot) continue;
            if (LeaderSlot* mine = mySlot->getBehaviour<LeaderSlot>()) {
                mine->fixBug = true;
                SetPlaceText(mine->placeText.get(), i, true);
                SetNameText(mine->nameText.get(), true);
                SetValueText(mine->valueText.get(), i, true);
                // Only the LeaderSlot behaviour goes, once its text references have been used; the
                // row itself stays.
                engine().destroy(mine);
            }
            continue;
        }
        if (!slotPrefab || !slotParent) continue;
        SceneObject* row = engine().instantiate(*slotPrefab, &slotParent->transform());
        Vec3 p = row->transform().localPosition();
        p.y += slotSize * static_cast<float>(i);
        row->transform().setLocalPosition(p);
        LeaderSlot* slot = row->getBehaviour<LeaderSlot>();
        if (!slot) continue;
        slot->slotSize = slotSize;
        // The rows the player overtakes settle below the player's own row, not under it: they go
        // one row further than the rows that stay ahead, so the places read on unbroken past it.
        const int scrollRows = slotsCount - slotsVisible;
        // By default scrollRows is 42, so rows 5 to 46 get 43 row heights: 46 ends at 3, just
        // under the player's 4, and 47 at 5.
        const bool overtaken = i > myID && i - scrollRows <= myID;
        slot->scrollSize = slotSize * static_cast<float>(scrollRows + (overtaken ? 1 : 0));
        SetPlaceText(slot->placeText.get(), i, false);
        SetNameText(slot->nameText.get(), false);
        SetValueText(slot->valueText.get(), i, false);
        const LevelManager* levels = LevelManager::me.get();
        if (slot->flag && levels && !levels->flags.empty())
            slot->flag->sprite = levels->flags[static_cast<size_t>(random().range(0, static_cast<int>(levels->flags.size())))];
        if (i == 0) slot->first = this;
    }
}

void LeaderBoard::SpawnSplash() {
    if (vfxPrefab) engine().instantiate(*vfxPrefab, &transform());
}

} // namespace game
