// Calls from the level flow into behaviours that later parts of the game provide (the driver).
// Each stays empty until its owner fills it; an empty seam does nothing.
#pragma once

#include "platform/behaviour.h"
#include "platform/math.h"

#include <functional>
#include <string>

namespace game {

struct LevelSeams {
    // The driver of a restarted level: instantiate the current skin under the pod at the saved
    // positions and let it reapply its saved pose.
    static inline std::function<void()> restoreDriver;

    static void clear() {
        restoreDriver = nullptr;
    }
};

} // namespace game
