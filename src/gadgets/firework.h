// Firework: a gadget that, once its direction's switch is set in play, pushes the vehicle for a few
// seconds along one of the vehicle's own axes and shows its flame while it burns.
#pragma once

#include "boot/game.h"

#include <string>

namespace game {

class Firework final : public Behaviour {
public:
    std::string direction;  // "left", "up" or "right"; set by the case bar when the piece is placed
    Ref<SceneObject> vfx;   // the flame; inactive until the first burn, each child a particle system
    bool trigger = false;   // a burn is under way (guards against a second one)
    bool activated = false; // the force is applied
    float force = 6000;     // newtons

    static constexpr auto fields =
        std::tuple{field("direction", &Firework::direction), field("vfx", &Firework::vfx),
                   field("trigger", &Firework::trigger), field("activated", &Firework::activated),
                   field("force", &Firework::force)};

    void frameTick() override;
    void physicsTick() override;
    // Starts a burn: flame on, the force from the next physics tick, Off after the burn time.
    void Activate();
    // Ends the burn and clears this direction's switch; the flame stops emitting but stays active.
    void Off();
};

} // namespace game
