// What the sound cues read from behaviours that later parts of the game provide (the vehicle). Each
// hook stays empty until its owner fills it at creation; an empty hook, or one that answers nullopt,
// means there is no vehicle, and the cues that need one do nothing.
#pragma once

#include <functional>
#include <optional>

namespace game {

struct SoundSeams {
    // Vehicle.me's active_wheels; nullopt while there is no Vehicle.me.
    static inline std::function<std::optional<int>()> vehicleActiveWheels;
    // Vehicle.me's active_propellers; nullopt while there is no Vehicle.me.
    static inline std::function<std::optional<int>()> vehicleActivePropellers;

    static void clear() {
        vehicleActiveWheels = nullptr;
        vehicleActivePropellers = nullptr;
    }
};

} // namespace game
