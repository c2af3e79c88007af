// Box: a crate on the road. Bursts into loose pieces when the vehicle or one of its gadgets hits it
// fast enough (or a fast wheel touches it, on levels that allow it), when a saw cuts it or when a
// glove's fist strikes it.
#pragma once

#include "boot/game.h"

namespace game {

class Box final : public Behaviour {
public:
    bool collided = false;       // set on the first burst
    Ref<SceneObject> broken_box; // the burst crate: loose pieces with rigid bodies

    static constexpr auto fields =
        std::tuple{field("collided", &Box::collided), field("broken_box", &Box::broken_box)};

    // Bursts the crate, once: the loose pieces fly apart and the crate goes.
    void CRASH();

    void onFirstFrame() override;
    void physicsTick() override;
    void onCollisionEnter(const Collision& collision) override;
    void onTriggerEnter(Collider& other) override;

private:
    bool waiting = false; // held still until the drive starts
};

} // namespace game
