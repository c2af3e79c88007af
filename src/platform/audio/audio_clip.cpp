/*
 * Holds ready samples or makes them once on first read; a non-empty m_synthesize means they are
 * still to come.
 */
#include "platform/audio/audio_clip.h"

#include "platform/audio/audio.h"

namespace sm {

// The count reads m_samples, not the moved-from parameter, so m_samples must stay declared before
// m_sampleCount.
AudioClip::AudioClip(std::vector<float> samples, int sampleRate, bool seamlessLoop)
    : m_samples(std::move(samples)), m_sampleCount(m_samples.size()),
      m_sampleRate(sampleRate > 0 ? sampleRate : 0), m_seamlessLoop(seamlessLoop) {}

AudioClip::AudioClip(size_t sampleCount, int sampleRate, std::function<std::vector<float>()> synthesize,
                     bool seamlessLoop)
    : m_synthesize(std::move(synthesize)), m_sampleCount(sampleCount),
      m_sampleRate(sampleRate > 0 ? sampleRate : 0), m_seamlessLoop(seamlessLoop) {
    if (!m_synthesize) m_samples.assign(m_sampleCount, 0.0f);
}

AudioClip::~AudioClip() {
    Audio::backend().releaseClip(*this);
}

const std::vector<float>& AudioClip::samples() const {
    if (m_synthesize) {
        m_samples = m_synthesize();
        // Holds the size to the count length() already reported: 90 samples for a count of 100
        // gain 10 zeros.
        m_samples.resize(m_sampleCount, 0.0f);
        m_synthesize = nullptr;
    }
    return m_samples;
}

} // namespace sm
