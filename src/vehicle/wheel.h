// Wheel: drives a wheel gadget through its wheel collider. Sets motor and brake torque every physics
// step (the motor pushes only below a mean speed of 0.5 units per step; zoom zones brake and damp
// while the wheels are off) and spins the visible model (child 0) once the level is out of "draw".
// The collider is the wheel's own or its axle child's.
#pragma once

#include "boot/game.h"
#include "platform/physics/wheel_collider.h"

namespace game {

class Wheel final : public Behaviour {
public:
    void onFirstFrame() override;
    void physicsTick() override;
    void lateTick() override;

    // The wheel collider that drives this wheel, or nullptr.
    WheelCollider* collider() const;

private:
    float my_speed = 0;
    float totalRotations = 0;
};

} // namespace game
