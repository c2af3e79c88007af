// ANGLE: spins a decorative object by fixed Euler steps every frame.
#pragma once

#include "boot/game.h"

namespace game {

class ANGLE final : public Behaviour {
public:
    // Degrees added per frame about each axis.
    float x_speed = 0, y_speed = 0, z_speed = 0;

    static constexpr auto fields =
        std::tuple{field("x_speed", &ANGLE::x_speed), field("y_speed", &ANGLE::y_speed),
                   field("z_speed", &ANGLE::z_speed)};

    void onFirstFrame() override;
    void frameTick() override;

private:
    float x_angle = 0, y_angle = 0, z_angle = 0; // degrees
};

} // namespace game
