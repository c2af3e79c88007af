// Coin: a pickup on the road. The first touch by the vehicle counts it for the level, plays the coin
// cue and effect and lets the coin shrink away.
#pragma once

#include "boot/game.h"

namespace game {

class Coin final : public Behaviour {
public:
    Ref<SceneObject> vfx;   // effect spawned on pickup
    bool collected = false; // set on the first pickup

    static constexpr auto fields = std::tuple{field("vfx", &Coin::vfx), field("collected", &Coin::collected)};

    void onTriggerEnter(Collider& other) override;
};

} // namespace game
