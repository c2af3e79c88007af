#include "audio/vibro_manager.h"

namespace game {

using services::HapticPreset;

namespace {

bool vibroOn() {
    return prefs().getInt("vibro") == 1;
}

// The flag is left alone while haptics are off, so switching them on never finds it spent.
void impact(bool& enable, HapticPreset preset) {
    if (!vibroOn()) return;
    if (!enable) return;
    enable = false;
    services().haptics().playPreset(preset);
}

} // namespace

void VibroManager::Slight() {
    impact(enable1, HapticPreset::lightImpact);
}

void VibroManager::Medium() {
    impact(enable2, HapticPreset::mediumImpact);
}

void VibroManager::Heavy() {
    impact(enable3, HapticPreset::heavyImpact);
}

void VibroManager::Success() {
    if (vibroOn()) services().haptics().playPreset(HapticPreset::success);
}

void VibroManager::Fail() {
    if (vibroOn()) services().haptics().playPreset(HapticPreset::failure);
}

void VibroManager::frameTick() {
    enable1 = true;
    enable2 = true;
    enable3 = true;
}

} // namespace game
