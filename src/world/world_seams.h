// Calls from the level world into behaviours that other parts of the game provide: the road's
// bounds record. Each hook stays empty until its owner fills it; an empty hook does nothing.
#pragma once

#include "platform/object.h"

#include <functional>

namespace sm {
class SceneObject;
}

namespace game {

struct WorldSeams {
    // The road tool's bounds into the WorldLimits on the road's object.
    static inline std::function<void(sm::SceneObject& road, float min_x, float min_y, float max_x, float max_y)>
        setWorldLimits;

    static void clear() {
        setWorldLimits = nullptr;
    }
};

} // namespace game
