// Calls from the level flow into behaviours that later parts of the game provide. None is left.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

#include <functional>
#include <string>

namespace game {

struct LevelSeams {
    static void clear() {
    }
};

} // namespace game
