// A backend that writes down what the sources ask of the device, so tests can see sounds start,
// change and stop without one.
#pragma once

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"

#include <map>
#include <vector>

namespace sm::test {

// `clip` is a plain pointer that owns nothing; tests use it to check which clip was started.
struct RecordedVoice {
    const AudioClip* clip = nullptr;
    VoiceParams params;
    double offset = 0;
    bool playing = true;
};

// Lives outside the backend, so a test can read it without reaching into the backend, and it keeps
// its contents when another one is installed.
struct Recording {
    std::map<VoiceId, RecordedVoice> voices;
    float listenerGain = 1;
    int listenerChanges = 0;

    int playingCount() const {
        int n = 0;
        for (const auto& [id, v] : voices)
            n += v.playing;
        return n;
    }
};

class RecordingBackend final : public AudioBackend {
public:
    explicit RecordingBackend(Recording& out) : m_out(out) {}
    std::string deviceName() const override { return "recording"; }
    // Accepts every voice, so there is no limit as on a real device. Starting an id again replaces
    // its earlier record.
    bool startVoice(VoiceId id, const AudioClip& clip, const VoiceParams& params, double offset) override {
        m_out.voices[id] = {&clip, params, offset, true};
        return true;
    }
    // Ignored for unknown or stopped voices, so a stopped voice keeps the last parameters it
    // played with.
    void updateVoice(VoiceId id, const VoiceParams& params) override {
        if (auto it = m_out.voices.find(id); it != m_out.voices.end() && it->second.playing)
            it->second.params = params;
    }
    // The entry stays, marked as stopped, so a test can still look it up afterwards.
    void stopVoice(VoiceId id) override {
        if (auto it = m_out.voices.find(id); it != m_out.voices.end()) it->second.playing = false;
    }
    bool isVoicePlaying(VoiceId id) const override {
        auto it = m_out.voices.find(id);
        return it != m_out.voices.end() && it->second.playing;
    }
    void setListenerGain(float gain) override {
        m_out.listenerGain = gain;
        // Counts calls, including those that repeat the same gain.
        ++m_out.listenerChanges;
    }
    void releaseClip(const AudioClip&) override {}

private:
    Recording& m_out;
};

} // namespace sm::test
