// Calls from the level world into behaviours that other parts of the game provide: the coin's shrink
// animation, the duel's enemy car, the duel tutorial's trigger and the road's bounds record. Each
// hook stays empty until its owner fills it (at registration or creation); an empty hook does nothing
// and an empty query answers "none".
#pragma once

#include "platform/object.h"

#include <functional>

namespace sm {
class SceneObject;
}

namespace game {

struct WorldSeams {
    // SIZE.disappear = true on the picked coin's own SIZE behaviour: the coin shrinks away.
    static inline std::function<void(sm::SceneObject& coin)> disappear;
    // Enemy.me: the duel enemy car's object, or nullptr when there is none.
    static inline std::function<sm::SceneObject*()> EnemyMe;
    // Adds a PvpTutorTrigger behaviour to a child of the duel jump platform.
    static inline std::function<void(sm::SceneObject& child)> addPvpTutorTrigger;
    // The road tool's bounds into the WorldLimits on the road's object.
    static inline std::function<void(sm::SceneObject& road, float min_x, float min_y, float max_x, float max_y)>
        setWorldLimits;

    static void clear() {
        disappear = nullptr;
        EnemyMe = nullptr;
        addPvpTutorTrigger = nullptr;
        setWorldLimits = nullptr;
    }
};

} // namespace game
