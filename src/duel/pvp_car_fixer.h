// PvpCarFixer: the invisible road follower of a duel car. Every physics step it moves forward at the
// car's speed, fits itself to the ground under the car's back and front wheels and places the car at
// a fixed offset from itself; it starts the car's fall when there is no ground at all.
#pragma once

#include "boot/game.h"

namespace game {

class PvpCar;

class PvpCarFixer final : public Behaviour {
public:
    float speed = 0;      // forward distance per physics step
    float speedBoost = 0; // extra distance per physics step from recent jumps
    Ref<SceneObject> myCar;
    float maxSpeed = 0.2f; // what the start-up ramp adds
    Vec3 offset{0};        // follower minus car, world space, taken once
    float backWheelOffset = 0, frontWheelOffset = 0;

    static constexpr auto fields = std::tuple{
        field("speed", &PvpCarFixer::speed),          field("speedBoost", &PvpCarFixer::speedBoost),
        field("myCar", &PvpCarFixer::myCar),          field("maxSpeed", &PvpCarFixer::maxSpeed),
        field("offset", &PvpCarFixer::offset),        field("backWheelOffset", &PvpCarFixer::backWheelOffset),
        field("frontWheelOffset", &PvpCarFixer::frontWheelOffset)};

    void Init();
    // Fits the follower to the ground under the two wheel rays.
    void SetTransform();
    Routine Acceleration(int i);

    void physicsTick() override;

private:
    PvpCar* car() const;
};

} // namespace game
