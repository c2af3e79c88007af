// Enemy: marks the duel's enemy car and publishes it.
#pragma once

#include "boot/game.h"

namespace game {

class Enemy final : public Behaviour {
public:
    // The enemy car's root object; absent outside a duel.
    static inline Ref<SceneObject> me;


    void onCreate() override { me = &object(); }
};

// FollowEnemy: keeps its object beside the enemy car's body (its first child), at `shift`.
class FollowEnemy final : public Behaviour {
public:
    Vec3 shift{0};

    static constexpr auto fields = std::tuple{field("shift", &FollowEnemy::shift)};

    void onFirstFrame() override { Follow(); }
    void frameTick() override { Follow(); }

private:
    void Follow();
};

// CarSpawner: in a duel scene, puts the enemy car for this attempt where the spawner stands.
class CarSpawner final : public Behaviour {
public:
    std::vector<Ref<SceneObject>> cars; // 18 car templates

    static constexpr auto fields = std::tuple{field("cars", &CarSpawner::cars)};

    void onCreate() override;
};

} // namespace game
