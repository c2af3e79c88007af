// The seam between audio sources and the sound device. Sources keep their own state on the game
// clock; a backend only makes it audible. The OpenAL backend plays it; the silent backend (headless
// runs, no device) drops it; tests put a recording one in its place (Audio::setBackend).
#pragma once

#include <cstdint>
#include <string>

namespace sm {

class AudioClip;

// A playing instance of a clip, numbered by Audio; numbers are never reused, so a stale one is
// simply unknown to the backend. 0 is no voice.
using VoiceId = uint64_t;

// How a voice sounds: gain in [0, 1] (the source's volume), pitch as a playback-rate factor.
struct VoiceParams {
    float gain = 1;
    float pitch = 1;
    bool loop = false;
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    // The device's name for the log; "" when silent.
    virtual std::string deviceName() const = 0;
    // Starts `clip` as voice `id`, `offset` seconds into the clip. False when no voice was free
    // (the sound is then silent; the source's state does not change).
    virtual bool startVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params, double offset) = 0;
    // Changes a voice's gain, pitch or looping; unknown ids are ignored.
    virtual void updateVoice(VoiceId id, const VoiceParams& params) = 0;
    // Stops a voice and frees it; unknown ids are ignored.
    virtual void stopVoice(VoiceId id) = 0;
    // Whether the device is still playing the voice (false for unknown ids and when silent).
    virtual bool isVoicePlaying(VoiceId id) const = 0;
    // Master gain of everything heard, in [0, 1] (0 when muted).
    virtual void setListenerGain(float gain) = 0;
    // Drops whatever the device holds for a clip that is being destroyed.
    virtual void releaseClip(const AudioClip& clip) = 0;
};

} // namespace sm
