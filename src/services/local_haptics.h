// Haptics on a desktop, where there is no vibration motor: every preset is recorded to the event log.
#pragma once

#include "services/haptics.h"

namespace sm::services {

class LocalHaptics final : public Haptics {
public:
    explicit LocalHaptics(bool failToStart) : m_failToStart(failToStart) {}

    bool initialize() override;
    void playPreset(HapticPreset preset) override;

private:
    bool m_failToStart;
    bool m_initialized = false;
};

} // namespace sm::services
