// The haptics service: preset vibration patterns.
#pragma once

namespace sm::services {

enum class HapticPreset { lightImpact, mediumImpact, heavyImpact, success, failure };

// Name of a preset in the event log ("light impact", ...).
const char* hapticPresetName(HapticPreset preset);

class Haptics {
public:
    virtual ~Haptics() = default;
    // Starts the service; false when it cannot (presets are then dropped and logged as dropped).
    virtual bool initialize() = 0;
    // Plays one preset pattern at once.
    virtual void playPreset(HapticPreset preset) = 0;
};

} // namespace sm::services
