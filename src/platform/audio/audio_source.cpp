#include "platform/audio/audio_source.h"

#include "platform/audio/audio.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

namespace sm {

namespace {

// A one-shot whose end falls on a frame boundary has ended on that frame, whatever rounding the
// clock's running sum picked up.
constexpr double kEndSlack = 1e-6;

double now() {
    return Time::timeAsDouble();
}

// One warning per object and field: one-shot sounds are instantiated over and over from the same
// template and would repeat it each time.
void warnOnce(const SceneObject& object, const char* field, const std::string& message) {
    static std::set<std::string> warned;
    const std::string key = object.name() + "/" + field;
    if (!warned.insert(key).second) return;
    log::warn("AudioSource on '" + object.name() + "', field '" + field + "': " + message);
}

std::string number(float v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

} // namespace

void AudioSource::play() {
    if (!enabled() || !object().activeInHierarchy() || object().isTemplate()) {
        log::debug("AudioSource on '" + object().name() + "': play() while disabled or inactive is ignored");
        return;
    }
    if (!m_clip) {
        warnOnce(object(), "clip", "play() without a clip");
        return;
    }
    releaseVoice();
    m_playing = true;
    m_anchorTime = now();
    m_anchorPosition = 0;
    restartVoice();
}

void AudioSource::stop() {
    m_playing = false;
    releaseVoice();
}

double AudioSource::elapsedClipSeconds() const {
    return m_anchorPosition + std::max(0.0, now() - m_anchorTime) * m_pitch;
}

bool AudioSource::isPlaying() const {
    if (!m_playing || !m_clip) return false;
    return m_loop ? m_clip->length() > 0 : elapsedClipSeconds() + kEndSlack < m_clip->length();
}

double AudioSource::time() const {
    if (!isPlaying()) return 0;
    const double t = elapsedClipSeconds();
    return m_loop ? std::fmod(t, m_clip->length()) : t;
}

void AudioSource::rebase() {
    m_anchorPosition = time();
    m_anchorTime = now();
}

void AudioSource::settle() {
    if (m_playing && !isPlaying()) stop();
}

void AudioSource::releaseVoice() {
    if (m_voice) Audio::backend().stopVoice(m_voice);
    m_voice = 0;
}

void AudioSource::restartVoice() {
    // The voice number belonged to the backend that made it; this one never heard of it.
    m_voice = 0;
    settle();
    if (!isPlaying()) return;
    const VoiceId id = Audio::nextVoiceId();
    if (Audio::backend().startVoice(id, *m_clip, voiceParams(), time())) m_voice = id;
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    if (clip == m_clip) return;
    stop();
    m_clip = std::move(clip);
}

void AudioSource::setVolume(float volume) {
    if (std::isnan(volume)) return;
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    if (m_voice) Audio::backend().updateVoice(m_voice, voiceParams());
}

void AudioSource::setPitch(float pitch) {
    if (std::isnan(pitch)) return;
    settle();
    if (m_playing) rebase();
    m_pitch = std::clamp(pitch, kMinPitch, kMaxPitch);
    if (m_voice) Audio::backend().updateVoice(m_voice, voiceParams());
}

void AudioSource::setLoop(bool loop) {
    if (loop == m_loop) return;
    settle();
    // Folds the passes played so far: turned off, the loop finishes the pass it is in.
    if (m_playing) rebase();
    m_loop = loop;
    if (m_voice) Audio::backend().updateVoice(m_voice, voiceParams());
}

void AudioSource::validateAuthoredValues() {
    if (m_volume < 0 || m_volume > 1) {
        const float fixed = std::clamp(m_volume, 0.0f, 1.0f);
        warnOnce(object(), "volume", number(m_volume) + " is outside 0..1; using " + number(fixed));
        m_volume = fixed;
    }
    if (m_pitch < kMinPitch || m_pitch > kMaxPitch) {
        const float fixed = std::clamp(m_pitch, kMinPitch, kMaxPitch);
        warnOnce(object(), "pitch",
                 number(m_pitch) + " is outside " + number(kMinPitch) + ".." + number(kMaxPitch) +
                     "; using " + number(fixed));
        m_pitch = fixed;
    }
}

void AudioSource::onCreate() {
    validateAuthoredValues();
    // A source made in code gets its clip after creation; only an authored one can play here.
    if (m_playOnCreate && m_clip) play();
}

void AudioSource::onDisable() {
    stop();
}

void AudioSource::onDestroy() {
    stop();
}

} // namespace sm
