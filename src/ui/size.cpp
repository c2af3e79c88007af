/*
 * Animates an object's scale by many small additions. Pop-in and shrink each start one routine per
 * step; every routine waits its own delay and then changes the scale once, while breathing runs
 * directly in the frame tick. Step 0 of either effect clears its request flag, holds breathing and
 * stores the step size in the sizer fields, which both effects share and the later steps read.
 */
#include "ui/size.h"

namespace game {

void SIZE::onFirstFrame() {
    const Vec3 s = transform().localScale();
    x = s.x;
    y = s.y;
    z = s.z;
    // The breathing step is fixed from the starting scale: at scale 2 and 0.5 percent it is 0.01 a
    // frame.
    adder_x = x / 100 * percents_per_step;
    adder_y = y / 100 * percents_per_step;
    adder_z = z / 100 * percents_per_step;
    if (appear) startAppear();
    if (disappear) startDisappear();
}

void SIZE::startAppear() {
    // The overshoot counts twice, out and back: 10 + 2 * 2 gives 14 routines.
    const int n = appear_steps + 2 * extra_steps;
    for (int i = 0; i < n; ++i) startRoutine(Appear(static_cast<float>(i)));
}

void SIZE::startDisappear() {
    for (int i = 0; i < disappear_steps; ++i) startRoutine(Disappear(static_cast<float>(i)));
}

void SIZE::frameTick() {
    if (pulse && !stop_pulse) {
        Vec3 s = transform().localScale();
        const float sign = grow ? 1.0f : -1.0f;
        if (x_pulse) s.x += sign * adder_x;
        if (y_pulse) s.y += sign * adder_y;
        if (z_pulse) s.z += sign * adder_z;
        transform().setLocalScale(s);
        // real_steps is the signed distance from the middle. With pulse_steps 10 it climbs to 10,
        // falls to -10 and climbs again.
        if (grow) {
            if (++real_steps >= pulse_steps) grow = false;
        } else if (--real_steps <= -pulse_steps) {
            grow = true;
        }
    }
    if (appear) startAppear();
    if (disappear) startDisappear();
}

Routine SIZE::Appear(float i) {
    if (i == 0) {
        appear = false;
        stop_pulse = true;
        Vec3 s = transform().localScale();
        // At least one step, so that a count of zero in the content does not divide by zero.
        const float steps = static_cast<float>(std::max(1, appear_steps));
        if (appear_x) { sizer_x = s.x / steps; s.x = 0; }
        if (appear_y) { sizer_y = s.y / steps; s.y = 0; }
        if (appear_z) { sizer_z = s.z / steps; s.z = 0; }
        transform().setLocalScale(s);
    }
    co_await seconds(i * 0.02);
    // Up past full size during the first steps, back down over the overshoot.
    const float sign = i < static_cast<float>(appear_steps + extra_steps) ? 1.0f : -1.0f;
    Vec3 s = transform().localScale();
    if (appear_x) s.x += sign * sizer_x;
    if (appear_y) s.y += sign * sizer_y;
    if (appear_z) s.z += sign * sizer_z;
    transform().setLocalScale(s);
    // True only for the last step: with 14 steps the bound is 12.5, which only i = 13 passes.
    if (i > static_cast<float>(appear_steps + 2 * extra_steps) - 1.5f) stop_pulse = false;
}

Routine SIZE::Disappear(float i) {
    if (i == 0) {
        disappear = false;
        stop_pulse = true;
        const Vec3 s = transform().localScale();
        const float steps = static_cast<float>(std::max(1, disappear_steps));
        if (disappear_x) sizer_x = s.x / steps;
        if (disappear_y) sizer_y = s.y / steps;
        if (disappear_z) sizer_z = s.z / steps;
    }
    co_await seconds(i * 0.02);
    Vec3 s = transform().localScale();
    if (disappear_x) s.x -= sizer_x;
    if (disappear_y) s.y -= sizer_y;
    if (disappear_z) s.z -= sizer_z;
    transform().setLocalScale(s);
    if (i > static_cast<float>(disappear_steps) - 1.5f) {
        // The last step lands on exactly nothing, whatever the rounding of the steps before.
        if (disappear_x) s.x = 0;
        if (disappear_y) s.y = 0;
        if (disappear_z) s.z = 0;
        transform().setLocalScale(s);
        if (destroy) game::destroy(&object());
    }
}

} // namespace game
