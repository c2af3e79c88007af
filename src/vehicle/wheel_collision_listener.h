// WheelCollisionListener: on a trigger child of a wheel. Tells the vehicle how many wheels touch the
// ground (or crates) and how many hang out of their rest position, and puffs dust while a driven
// wheel rolls. Wheels of the enemy's lane (world z 5 or more) leave the player's counters alone.
#pragma once

#include "boot/game.h"
#include "platform/render/particle_system.h"

namespace game {

class WheelCollisionListener final : public Behaviour {
public:
    bool collision = false; // touching at least one "ground" or "boxy" collider
    bool inPlace = true;    // within 0.05 of the rest position
    Ref<ParticleSystem> smoke;

    static constexpr auto fields = std::tuple{field("collision", &WheelCollisionListener::collision),
                                              field("inPlace", &WheelCollisionListener::inPlace),
                                              field("smoke", &WheelCollisionListener::smoke)};

    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;
    void frameTick() override;

private:
    int count = 0;
    bool vfxActive = false;

    void CheckPos();
};

} // namespace game
