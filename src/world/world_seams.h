// Calls from the level world into behaviours that other parts of the game provide: the duel's
// enemy car and the duel tutorial's trigger. Each hook stays empty until its owner fills it (at
// registration or creation); an empty hook does nothing and an empty query answers "none".
#pragma once

#include "platform/object.h"

#include <functional>

namespace sm {
class SceneObject;
}

namespace game {

struct WorldSeams {
    // Enemy.me: the duel enemy car's object, or nullptr when there is none.
    static inline std::function<sm::SceneObject*()> EnemyMe;
    // Adds a PvpTutorTrigger behaviour to a child of the duel jump platform.
    static inline std::function<void(sm::SceneObject& child)> addPvpTutorTrigger;

    static void clear() {
        EnemyMe = nullptr;
        addPvpTutorTrigger = nullptr;
    }
};

} // namespace game
