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
    // HardHint: whether the in-level hint of a gadget kind is waiting, and its Continue().
    static inline std::function<bool(const std::string& kind)> hintWaiting;
    static inline std::function<void(const sm::Ref<sm::Behaviour>& hint)> hintContinue;

    static void clear() {
        restoreDriver = nullptr;
        hintWaiting = nullptr;
        hintContinue = nullptr;
    }
};

} // namespace game
