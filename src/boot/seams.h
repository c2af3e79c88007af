// Calls from start-up into behaviours that later parts of the game provide (the level controller
// and the analytics behaviour). Each stays empty until its owner fills it at
// creation; an empty seam does nothing.
#pragma once

#include <functional>
#include <string>

namespace game {

struct Seams {
    // The level controller's restart flag: the next level scene restores the saved vehicle.
    static inline std::function<void()> markRestarted;
    // The analytics behaviour's Send(kind).
    static inline std::function<void(const std::string& kind)> sendAnalytics;

    static void clear() {
        markRestarted = nullptr;
        sendAnalytics = nullptr;
    }
};

} // namespace game
