// SIZE: the scale animator. Pops an object in with a small overshoot, shrinks it out (and removes
// it), or lets it breathe. Setting `appear` or `disappear` again replays that effect.
#pragma once

#include "boot/game.h"

namespace game {

class SIZE final : public Behaviour {
public:
    bool appear = true;
    bool appear_x = true, appear_y = true, appear_z = true;
    int appear_steps = 10;
    int extra_steps = 2; // overshoot steps: grow past full size, then come back
    bool disappear = false;
    bool disappear_x = true, disappear_y = true, disappear_z = true;
    bool destroy = true; // remove the object once it has shrunk away
    int disappear_steps = 10;
    bool pulse = false;
    bool x_pulse = true, y_pulse = true, z_pulse = true;
    float percents_per_step = 0.5f; // breathing step, percent of the starting size per frame
    int pulse_steps = 10;           // breathing steps from the middle to either extreme
    float x = 1, y = 1, z = 1;      // the starting scale
    float adder_x = 0, adder_y = 0, adder_z = 0;
    bool grow = true;
    int real_steps = 0;
    bool stop_pulse = false; // breathing waits while a pop-in or shrink runs
    float sizer_x = 0, sizer_y = 0, sizer_z = 0;

    static constexpr auto fields = std::tuple{
        field("appear", &SIZE::appear), field("appear_x", &SIZE::appear_x), field("appear_y", &SIZE::appear_y),
        field("appear_z", &SIZE::appear_z), field("appear_steps", &SIZE::appear_steps),
        field("extra_steps", &SIZE::extra_steps), field("disappear", &SIZE::disappear),
        field("disappear_x", &SIZE::disappear_x), field("disappear_y", &SIZE::disappear_y),
        field("disappear_z", &SIZE::disappear_z), field("destroy", &SIZE::destroy),
        field("disappear_steps", &SIZE::disappear_steps), field("pulse", &SIZE::pulse),
        field("x_pulse", &SIZE::x_pulse), field("y_pulse", &SIZE::y_pulse), field("z_pulse", &SIZE::z_pulse),
        field("percents_per_step", &SIZE::percents_per_step), field("pulse_steps", &SIZE::pulse_steps),
        field("x", &SIZE::x), field("y", &SIZE::y), field("z", &SIZE::z), field("adder_x", &SIZE::adder_x),
        field("adder_y", &SIZE::adder_y), field("adder_z", &SIZE::adder_z), field("grow", &SIZE::grow),
        field("real_steps", &SIZE::real_steps), field("stop_pulse", &SIZE::stop_pulse),
        field("sizer_x", &SIZE::sizer_x), field("sizer_y", &SIZE::sizer_y), field("sizer_z", &SIZE::sizer_z)};

    void onFirstFrame() override;
    void frameTick() override;

private:
    void startAppear();
    void startDisappear();
    Routine Appear(float i);
    Routine Disappear(float i);
};

} // namespace game
