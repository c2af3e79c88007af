// LeaderBoard: the ranking board shown after a claimed duel win. A staged show around the player's
// real place ("ranking_place") and trophies ("cups"): fifty rows of invented players are built
// around the player's own row and then scroll down past it, so that the player seems to overtake
// forty-two of them.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

#include <string>

namespace game {

class LeaderBoard final : public Behaviour {
    int myID = 4;         // the row index of the player's own row
    int slotsVisible = 8; // rows in view at once
    float slotSize = 45;  // row height in the board's local units
    int slotsCount = 50;  // rows in all, the player's included

public:
    Ref<SceneObject> mySlot;     // the player's own row, placed on the board
    Ref<SceneObject> slotPrefab; // an invented player's row
    Ref<SceneObject> slotParent; // the rows' container
    Ref<SceneObject> vfxPrefab;  // the splash when the scroll ends

    static constexpr auto fields = std::tuple{
        field("myID", &LeaderBoard::myID), field("slotsVisible", &LeaderBoard::slotsVisible),
        field("slotSize", &LeaderBoard::slotSize), field("slotsCount", &LeaderBoard::slotsCount),
        field("mySlot", &LeaderBoard::mySlot), field("slotPrefab", &LeaderBoard::slotPrefab),
        field("slotParent", &LeaderBoard::slotParent), field("vfxPrefab", &LeaderBoard::vfxPrefab)};

    void onFirstFrame() override;
    // The end of the show: the splash under the board.
    void SpawnSplash();

    // The place an invented row i shows for the player's place a (rows around the player's own).
    static int PlaceOf(int a, int i, int slotsCount, int myID);
    // The trophies row i shows for the player's c.
    static int CupsOf(int c, int i, int slotsCount, int myID);

private:
    void SetPlaceText(Text* text, int i, bool myself);
    void SetNameText(Text* text, bool myself);
    void SetValueText(Text* text, int i, bool myself);
};

} // namespace game
