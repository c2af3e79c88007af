// Umbrella: while its switch is on, a falling vehicle hangs under it: the umbrella stops its own
// descent every physics step and its joint holds the vehicle up. Shows open or closed with the switch.
#pragma once

#include "boot/game.h"
#include "platform/render/animator.h"

namespace game {

class Umbrella final : public Behaviour {
public:
    bool activated = true; // shown open
    Ref<Animator> myAnimator;
    Ref<AnimatorController> open, close;

    static constexpr auto fields =
        std::tuple{field("activated", &Umbrella::activated), field("myAnimator", &Umbrella::myAnimator),
                   field("open", &Umbrella::open), field("close", &Umbrella::close)};

    // Plays the open or the closed look.
    void Open();
    void Close();
    void physicsTick() override;
};

} // namespace game
