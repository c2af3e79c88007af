// Small helpers inside level templates: PlatRotPainter dresses a platform in the road look's rotator
// materials, PlatformSizeFixer flattens a platform in the classic look, ToolSpawner shows a wheel or a
// glove model of the case bar, Coin_Spawner drops a row of coins onto the ground below it.
#pragma once

#include "boot/game.h"

namespace game {

class PlatRotPainter final : public Behaviour {
public:
    enum class Type : int { road = 0, rot = 1 };
    Type type = Type::road;
    static constexpr auto fields = std::tuple{field("type", &PlatRotPainter::type)};
    void onFirstFrame() override;
};

class PlatformSizeFixer final : public Behaviour {
public:
    void onFirstFrame() override;
};

class ToolSpawner final : public Behaviour {
public:
    enum class Type : int { wheel = 0, glove = 1 };
    Type type = Type::wheel;
    // The model index shared by every spawner that starts within the same second; -1: none chosen.
    static inline int globalWheelRandom = -1;
    static inline int globalGloveRandom = -1;
    static constexpr auto fields = std::tuple{field("type", &ToolSpawner::type)};
    void onFirstFrame() override;

private:
    void ResetRandom();
};

class Coin_Spawner final : public Behaviour {
public:
    Ref<SceneObject> coin; // template
    int coins = 3;
    int distance = 3;
    bool spawn = false; // set to drop the row once
    static constexpr auto fields =
        std::tuple{field("coin", &Coin_Spawner::coin), field("coins", &Coin_Spawner::coins),
                   field("distance", &Coin_Spawner::distance), field("spawn", &Coin_Spawner::spawn)};
    void frameTick() override;
};

} // namespace game
