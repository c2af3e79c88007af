// Wheel: drives a wheel gadget through its wheel collider. Sets motor and brake torque every physics
// step (the motor pushes only while the vehicle's mean speed is below `topSpeed`, 0.5 units per step
// for the basic wheel; zoom zones brake and damp while the wheels are off) and spins the visible model
// (child 0) once the level is out of "draw". The collider is the wheel's own or its axle child's.
//
// Content type "Wheel": topSpeed (0.5, world units per physics step): an upgraded wheel reaches a
// higher top speed with the basic wheel's torque and grip, so it drives the same until the basic
// wheel would stop pushing and then goes on faster.
#pragma once

#include "boot/game.h"
#include "platform/physics/wheel_collider.h"

namespace game {

class Wheel final : public Behaviour {
public:
    float topSpeed = 0.5f;

    static constexpr auto fields = std::tuple{field("topSpeed", &Wheel::topSpeed)};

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
