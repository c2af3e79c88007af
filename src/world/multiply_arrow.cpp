/*
 * While moving is set, each physics step turns the arrow, maps its angle to a multiplier and a
 * label, and rewrites the label colours and the payout text. Once moving is cleared, the angle and
 * current_bonus keep their last values.
 */
#include "world/multiply_arrow.h"

#include "level/camera_object.h"

namespace game {

void MultiplyArrow::physicsTick() {
    if (!moving) return;
    // The sign test keeps an arrow already on its way back from being reversed again. With speed
    // 3, 18 goes to 21, then back to 18.
    if ((current_angle > 20 && speed > 0) || (current_angle < -20 && speed < 0)) speed = -speed;
    current_angle += speed;
    transform().setLocalRotation(glm::angleAxis(glm::radians(current_angle), Vec3(0, 0, 1)));
    // Float limits: a double literal would move each boundary by a rounding step.
    int bonus, label;
    if (current_angle > 12.6f)
        bonus = 2, label = 0;
    else if (current_angle > 4.6f)
        bonus = 3, label = 1;
    else if (current_angle > -4.6f)
        bonus = 5, label = 2;
    else if (current_angle > -12.6f)
        bonus = 3, label = 3;
    else
        bonus = 2, label = 4;
    for (const Ref<Text>& t : texts)
        if (t) t->color = Color{1, 1, 1, 1};
    if (static_cast<size_t>(label) < texts.size() && texts[static_cast<size_t>(label)])
        texts[static_cast<size_t>(label)]->color = textColor;
    current_bonus = bonus;
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (getText && scr) getText->text = std::to_string(scr->coins_collected * current_bonus);
}

} // namespace game
