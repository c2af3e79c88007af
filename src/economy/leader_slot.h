// LeaderSlot: one row of the ranking board. Half a second after it appears it scrolls toward a
// target below, slowly at first and faster as it nears it; a row that leaves at the bottom ticks
// once and travels one row further. Row 0 ends the show with the board's splash.
#pragma once

#include "boot/game.h"
#include "platform/render/image.h"
#include "platform/render/text.h"

namespace game {

class LeaderBoard;

class LeaderSlot final : public Behaviour {
public:
    float pos = 0;       // the local height the row moves toward
    bool pushMe = false; // still to be pushed one row further down
    bool scrollStarted = false, scrollFinished = false;
    Ref<LeaderBoard> first; // row 0 only: reports the end of the scroll
    float slotSize = 45;
    float scrollSize = 1890;
    Ref<Image> flag;
    Ref<Text> placeText, nameText, valueText;
    bool fixBug = false; // the player's row never moves

    static constexpr auto fields = std::tuple{
        field("pos", &LeaderSlot::pos), field("pushMe", &LeaderSlot::pushMe),
        field("scrollStarted", &LeaderSlot::scrollStarted), field("scrollFinished", &LeaderSlot::scrollFinished),
        field("first", &LeaderSlot::first), field("slotSize", &LeaderSlot::slotSize),
        field("scrollSize", &LeaderSlot::scrollSize), field("flag", &LeaderSlot::flag),
        field("placeText", &LeaderSlot::placeText), field("nameText", &LeaderSlot::nameText),
        field("valueText", &LeaderSlot::valueText), field("fixBug", &LeaderSlot::fixBug)};

    void onFirstFrame() override;
    void frameTick() override;
    void Scroll();
};

} // namespace game
