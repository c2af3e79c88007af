#include "platform/audio/audio.h"

#include "platform/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/clip_library.h"
#include "platform/audio/openal_backend.h"
#include "platform/engine.h"
#include "platform/fields.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sm {

namespace {

// Headless runs and machines without a device: every call is dropped.
class SilentBackend final : public AudioBackend {
public:
    std::string deviceName() const override { return {}; }
    bool startVoice(VoiceId, const AudioClip&, const VoiceParams&, double) override { return true; }
    void updateVoice(VoiceId, const VoiceParams&) override {}
    void stopVoice(VoiceId) override {}
    bool isVoicePlaying(VoiceId) const override { return false; }
    void setListenerGain(float) override {}
    void releaseClip(const AudioClip&) override {}
};

struct State {
    std::unique_ptr<AudioBackend> backend = std::make_unique<SilentBackend>();
    bool hasDevice = false;
    bool muted = false;
    float master = 1;
    VoiceId lastVoice = 0;
};

// Never destroyed: clips held by the asset store are freed after main returns and still tell the
// backend about it.
State& state() {
    static State* s = new State;
    return *s;
}

void applyListenerGain() {
    State& s = state();
    s.backend->setListenerGain(s.muted ? 0.0f : s.master);
}

void replaceBackend(std::unique_ptr<AudioBackend> backend, bool hasDevice) {
    State& s = state();
    // The old one goes first, so a device being replaced is closed before sources move over; a
    // silent one stands in meanwhile for any clip freed on the way.
    std::unique_ptr<AudioBackend> old = std::exchange(s.backend, std::make_unique<SilentBackend>());
    old.reset();
    if (backend) s.backend = std::move(backend);
    s.hasDevice = hasDevice;
    applyListenerGain();
    if (!Engine::exists()) return;
    for (Behaviour* b : Engine::get().behaviours())
        if (auto* source = dynamic_cast<AudioSource*>(b)) source->restartVoice();
}

} // namespace

bool Audio::open(const AudioOptions& options) {
    close();
    if (options.headless) {
        log::info("audio: headless run, sounds are silent");
        replaceBackend(nullptr, false);
        return false;
    }
    std::string why;
    std::unique_ptr<AudioBackend> device = openOpenAlBackend(options.device, why);
    if (!device) {
        log::info("audio: no sound device (" + why + "), the game runs silently");
        replaceBackend(nullptr, false);
        return false;
    }
    log::info("audio: playing on '" + device->deviceName() + "'");
    replaceBackend(std::move(device), true);
    return true;
}

void Audio::close() {
    if (state().hasDevice) replaceBackend(nullptr, false);
}

bool Audio::hasDevice() {
    return state().hasDevice;
}

std::string Audio::deviceName() {
    return state().backend->deviceName();
}

void Audio::setMuted(bool muted) {
    state().muted = muted;
    applyListenerGain();
}

bool Audio::isMuted() {
    return state().muted;
}

void Audio::setMasterVolume(float volume) {
    if (std::isnan(volume)) return;
    state().master = std::clamp(volume, 0.0f, 1.0f);
    applyListenerGain();
}

float Audio::masterVolume() {
    return state().master;
}

AudioBackend& Audio::backend() {
    return *state().backend;
}

void Audio::setBackend(std::unique_ptr<AudioBackend> backend) {
    replaceBackend(std::move(backend), false);
}

VoiceId Audio::nextVoiceId() {
    return ++state().lastVoice;
}

void registerAudioTypes() {
    BehaviourTypes::add<AudioSource>("AudioSource");
    Assets::setLoader<AudioClip>(
        [](const std::string& name, std::string& error) -> std::shared_ptr<AudioClip> {
            std::shared_ptr<AudioClip> clip = synthesizeClip(name);
            if (!clip) {
                error = "no audio clip named '" + name + "'";
                return nullptr;
            }
            // With a device the samples are made now, while content loads, rather than as a hitch
            // the first time each sound plays; silent runs never make them.
            if (Audio::hasDevice()) clip->samples();
            return clip;
        });
}

bool installAudio(const AudioOptions& options) {
    registerAudioTypes();
    return Audio::open(options);
}

} // namespace sm
