/*
 * Records haptic presets as text in the event log instead of driving a motor. Until initialize has
 * succeeded, playPreset still writes its line but marks it as dropped.
 */
#include "services/local_haptics.h"

#include "services/service_support.h"

namespace sm::services {

namespace {
constexpr const char* kSource = "haptics";
}

const char* hapticPresetName(HapticPreset preset) {
    switch (preset) {
    case HapticPreset::lightImpact:
        return "light impact";
    case HapticPreset::mediumImpact:
        return "medium impact";
    case HapticPreset::heavyImpact:
        return "heavy impact";
    case HapticPreset::success:
        return "success";
    case HapticPreset::failure:
        return "failure";
    }
    return "unknown";
}

bool LocalHaptics::initialize() {
    bool started;
    // A false result means the start is already decided and `started` holds the answer to return.
    // `started` has no value of its own before this call.
    if (!beginInitialise(kSource, m_initialized, m_failToStart, started)) return started;
    record(kSource, "initialised (no device: presets are recorded only)");
    return true;
}

void LocalHaptics::playPreset(HapticPreset preset) {
    const std::string text = std::string("preset ") + hapticPresetName(preset);
    record(kSource, m_initialized ? text : text + " dropped: not started");
}

} // namespace sm::services
