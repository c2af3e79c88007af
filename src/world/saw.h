// Saw: a hazard that cuts off whatever part of the vehicle touches it (a drawn piece, a wheel or a
// gadget) and bursts crates.
#pragma once

#include "boot/game.h"

namespace game {

class Saw final : public Behaviour {
public:
    Ref<SceneObject> vfx; // effect spawned at each cut part

    static constexpr auto fields = std::tuple{field("vfx", &Saw::vfx)};

    void onTriggerEnter(Collider& other) override;
};

} // namespace game
