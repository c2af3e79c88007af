// Calls from the level world into behaviours that other parts of the game provide: the coin's shrink
// animation. Each hook stays empty until its
// owner fills it (at registration or creation); an empty hook does nothing and an empty query
// answers "none".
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

    static void clear() {
        disappear = nullptr;
    }
};

} // namespace game
