// RagdollDragCollider: keeps the driver's grab collider on the body part it covers, so the player
// picks the driver up where its body is, whatever pose the limbs are in.
#pragma once

#include "boot/game.h"

namespace game {

class RagdollDragCollider final : public Behaviour {
public:
    Ref<SceneObject> follow; // the object whose world position and rotation this one copies

    static constexpr auto fields = std::tuple{field("follow", &RagdollDragCollider::follow)};

    void onFirstFrame() override;
    void frameTick() override;

private:
    void copyPose();
};

} // namespace game
