// MultiplyArrow: the swinging arrow of the win panel. Swings between −20 and 20 degrees; the zone
// under it chooses the multiplier (2, 3, 5, 3, 2) that the rewarded ad would pay, and its label shows
// the coins that would be paid.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

#include <vector>

namespace game {

class MultiplyArrow final : public Behaviour {
public:
    float speed = 0;              // degrees per physics step; the sign is the swing direction
    std::vector<Ref<Text>> texts; // the five multiplier labels, largest angles first
    Color textColor{1, 1, 1, 1};  // colour of the label under the arrow
    Ref<Text> getText;            // shows the coins that would be paid
    float current_angle = 0;      // degrees
    bool moving = true;           // the arrow swings
    int current_bonus = 5;        // multiplier under the arrow

    static constexpr auto fields = std::tuple{field("speed", &MultiplyArrow::speed),
                                              field("texts", &MultiplyArrow::texts),
                                              field("textColor", &MultiplyArrow::textColor),
                                              field("getText", &MultiplyArrow::getText),
                                              field("current_angle", &MultiplyArrow::current_angle),
                                              field("moving", &MultiplyArrow::moving),
                                              field("current_bonus", &MultiplyArrow::current_bonus)};

    void physicsTick() override;
};

} // namespace game
