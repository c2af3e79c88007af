// VibroManager: the haptic front. Static operations play one of the haptics service's presets while
// the profile's "vibro" is exactly 1; each impact strength pulses at most once per frame, and the
// behaviour in the scene re-arms those limits on every frame tick.
#pragma once

#include "boot/game.h"

namespace game {

class VibroManager final : public Behaviour {
public:
    static inline bool enable1 = true; // a light impact may still play in this frame
    static inline bool enable2 = true; // a medium impact may still play in this frame
    static inline bool enable3 = true; // a heavy impact may still play in this frame

    // Light impact, at most once per frame.
    static void Slight();
    // Medium impact, at most once per frame.
    static void Medium();
    // Heavy impact, at most once per frame.
    static void Heavy();
    // Success pattern, on every call.
    static void Success();
    // Failure pattern, on every call.
    static void Fail();

private:
    void frameTick() override;
};

} // namespace game
