// What the progress analytics read from behaviours that later parts of the game provide: the level
// controller CAMERA_OBJECT on the main camera and the vehicle. Each hook stays empty until its owner
// fills it at creation; an empty hook reads as "not there".
#pragma once

#include "platform/math.h"

#include <functional>
#include <optional>

namespace game {

struct AnalyticsSeams {
    // CAMERA_OBJECT.horizontal: the track runs along x rather than y. Empty: true, the controller's
    // default.
    static inline std::function<bool()> horizontal;
    // World position of CAMERA_OBJECT.finish; nullopt while there is no level controller or finish.
    static inline std::function<std::optional<sm::Vec3>()> finishPosition;
    // World position of Vehicle.me; nullopt while there is no Vehicle.me.
    static inline std::function<std::optional<sm::Vec3>()> vehiclePosition;

    static void clear() {
        horizontal = nullptr;
        finishPosition = nullptr;
        vehiclePosition = nullptr;
    }
};

} // namespace game
