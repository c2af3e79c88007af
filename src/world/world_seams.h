// Calls from the level world into behaviours that other parts of the game provide. None is left:
// every behaviour the world calls is built. Each hook would stay empty until its owner fills it.
#pragma once

#include "platform/object.h"

#include <functional>

namespace sm {
class SceneObject;
}

namespace game {

struct WorldSeams {
    static void clear() {
    }
};

} // namespace game
