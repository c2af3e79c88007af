// CheckCarCollision: a connection point of the driver (a trigger volume). Follows the mean position
// of its targets and reports whether it touches a piece of the drawn body, and which one last.
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class CheckCarCollision final : public Behaviour {
public:
    bool active = false;        // touching at least one "body" collider
    Ref<Collider> lastCollider; // the last "body" collider that entered
    std::vector<Ref<SceneObject>> targets;

    static constexpr auto fields = std::tuple{field("active", &CheckCarCollision::active),
                                              field("lastCollider", &CheckCarCollision::lastCollider),
                                              field("targets", &CheckCarCollision::targets)};

    void frameTick() override;
    void onTriggerEnter(Collider& other) override;
    void onTriggerExit(Collider& other) override;

private:
    int count = 0;
};

} // namespace game
