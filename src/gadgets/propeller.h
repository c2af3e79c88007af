// Propeller: its blades spin up while its switch is on and down after; while on, it lifts the vehicle
// (its own rigid body rises, the joint carries the vehicle) and damps the vehicle's spin.
#pragma once

#include "boot/game.h"
#include "platform/render/particle_system.h"

#include <vector>

namespace game {

class Propeller final : public Behaviour {
public:
    float angle = 0;       // degrees: the blades' current angle
    float angle_speed = 0; // degrees per frame
    std::vector<Ref<SceneObject>> rotator, reverse_rotator;
    bool vfxEnabled = false;
    std::vector<Ref<ParticleSystem>> vfx; // wind under the rotor; may be empty

    static constexpr auto fields = std::tuple{
        field("angle", &Propeller::angle),           field("angle_speed", &Propeller::angle_speed),
        field("rotator", &Propeller::rotator),       field("reverse_rotator", &Propeller::reverse_rotator),
        field("vfxEnabled", &Propeller::vfxEnabled), field("vfx", &Propeller::vfx)};

    void frameTick() override;
    void physicsTick() override;
};

} // namespace game
