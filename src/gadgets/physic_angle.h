// PhysicAngle: spins an object with a (kinematic) rigid body by fixed Euler steps every physics step,
// through the body's move-rotation so that it pushes what it turns into.
#pragma once

#include "boot/game.h"

namespace game {

class PhysicAngle final : public Behaviour {
public:
    // Degrees added per physics step about each world axis.
    float x_speed = 0, y_speed = 0, z_speed = 0;

    static constexpr auto fields =
        std::tuple{field("x_speed", &PhysicAngle::x_speed), field("y_speed", &PhysicAngle::y_speed),
                   field("z_speed", &PhysicAngle::z_speed)};

    void onFirstFrame() override;
    void physicsTick() override;

private:
    float x_angle = 0, y_angle = 0, z_angle = 0; // degrees
};

} // namespace game
