// AudioSource: plays a clip on its object. Its state lives on the game clock, so isPlaying() turns
// false after the clip's length (divided by the pitch) whether or not a device is heard, and game
// logic behaves the same in headless runs. Sounds are not positional: every source is heard at the
// listener. Stops when disabled, deactivated or destroyed.
//
// Content name "AudioSource"; fields: clip (a clip name), volume (0..1), pitch (0.05..4),
// loop, playOnCreate (plays once when the object is created, e.g. one-shot sound templates).
#pragma once

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_clip.h"
#include "platform/behaviour.h"
#include "platform/fields.h"

#include <memory>

namespace sm {

class AudioSource final : public Behaviour {
    // Declared first: the field list below takes their addresses.
    std::shared_ptr<AudioClip> m_clip;
    float m_volume = 1;
    float m_pitch = 1;
    bool m_loop = false;
    bool m_playOnCreate = true;

public:
    static constexpr float kMinPitch = 0.05f;
    static constexpr float kMaxPitch = 4.0f;

    static constexpr auto fields =
        std::tuple{field("clip", &AudioSource::m_clip), field("volume", &AudioSource::m_volume),
                   field("pitch", &AudioSource::m_pitch), field("loop", &AudioSource::m_loop),
                   field("playOnCreate", &AudioSource::m_playOnCreate)};

    // Plays the clip from its start (restarting it if playing). Does nothing without a clip or
    // while the source is disabled or its object inactive.
    void play();
    // Stops playing; no effect when stopped.
    void stop();
    // Playing now on the game clock: started, not stopped, and looping or not yet at the clip's end.
    bool isPlaying() const;
    // Seconds into the clip now (wraps while looping); 0 when stopped.
    double time() const;

    // The clip played, or null.
    const std::shared_ptr<AudioClip>& clip() const { return m_clip; }
    // Changes the clip; a playing source stops.
    void setClip(std::shared_ptr<AudioClip> clip);
    // Length of the clip in seconds at pitch 1; 0 without a clip.
    double clipLength() const { return m_clip ? m_clip->length() : 0.0; }

    // Volume in [0, 1].
    float volume() const { return m_volume; }
    // Sets the volume, clamped to [0, 1]; NaN is ignored. Applies at once to a playing sound.
    void setVolume(float volume);
    // Pitch as a playback-rate factor in [kMinPitch, kMaxPitch].
    float pitch() const { return m_pitch; }
    // Sets the pitch, clamped to [kMinPitch, kMaxPitch]; NaN is ignored. A playing sound changes
    // speed from here on, so its end moves.
    void setPitch(float pitch);
    // Whether the clip starts over at its end.
    bool loop() const { return m_loop; }
    // Turns looping on or off; turned off while playing, the clip plays to its end and stops.
    void setLoop(bool loop);
    // Whether the source plays once when its object is created (true unless authored otherwise).
    bool playOnCreate() const { return m_playOnCreate; }
    // Takes effect on creation only: set it before the object is created (templates, content).
    void setPlayOnCreate(bool play) { m_playOnCreate = play; }

    // The voice in the audio backend, 0 when none (Audio and tests).
    VoiceId voice() const { return m_voice; }
    // Starts this playing source's sound again in the current backend at its current place (Audio,
    // after a backend change).
    void restartVoice();

private:
    void onCreate() override;
    void onDisable() override;
    void onDestroy() override;

    // Clip seconds played up to now, unwrapped.
    double elapsedClipSeconds() const;
    // Folds playback up to now into m_anchorPosition so that pitch or loop can change from here.
    void rebase();
    // Clears the playing state once a one-shot has reached its end.
    void settle();
    void releaseVoice();
    VoiceParams voiceParams() const { return {m_volume, m_pitch, m_loop}; }
    void validateAuthoredValues();

    bool m_playing = false;
    double m_anchorTime = 0;     // game time of the last rebase, seconds
    double m_anchorPosition = 0; // clip seconds played before m_anchorTime
    VoiceId m_voice = 0;
};

} // namespace sm
