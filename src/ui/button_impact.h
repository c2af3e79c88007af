// ButtonImpact: the feel and the action signal of every tappable button. A press darkens the button,
// clicks and gives a light haptic; a press released on the button while the game is connected
// raises `tap_completed`, which the button's own behaviour polls on its frame tick and clears before
// it acts. The object needs a collider that receives presses and a sprite renderer, a screen image or
// a screen text to tint; the tint darkens the button's own colour, so a coloured button stays its
// colour, only darker.
#pragma once

#include "boot/game.h"

namespace game {

class ButtonImpact final : public Behaviour {
public:
    bool touched = false;       // a press started on the object and has not left it
    bool tap_completed = false; // a completed tap waits to be consumed
    float color_ = 1;           // the target grey level
    float real_color_ = 1;      // the grey level shown

    static constexpr auto fields = std::tuple{
        field("touched", &ButtonImpact::touched), field("tap_completed", &ButtonImpact::tap_completed),
        field("color_", &ButtonImpact::color_), field("real_color_", &ButtonImpact::real_color_)};

    void onPress() override;
    void onPointerLeave() override;
    void onRelease() override;
    void frameTick() override;

private:
    bool m_hasBase = false; // the button's own colour has been taken
    Color m_base{1, 1, 1, 1};
};

} // namespace game
