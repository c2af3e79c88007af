// JointSpawner: on each of the driver's three connection points (arms, feet, body). Creates the
// point's joint marker on its first frame and hands it the point, its contact sensor and the driver.
#pragma once

#include "boot/game.h"

namespace game {

class RagdollController;

class JointSpawner final : public Behaviour {
public:
    enum class Type : int { arm = 0, foot = 1, body = 2 };

    Ref<RagdollController> ragdoll;
    Ref<SceneObject> spritePrefab; // template of the joint marker (JointSprite and a sprite renderer)
    Type type = Type::arm;

    // Content names this behaviour with "$type", its "type" key being the field.
    static constexpr auto fields =
        std::tuple{field("ragdoll", &JointSpawner::ragdoll),
                   field("spritePrefab", &JointSpawner::spritePrefab), field("type", &JointSpawner::type)};

    void onFirstFrame() override;
};

} // namespace game
