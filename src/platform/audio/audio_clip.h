// Audio clips: mono PCM samples at a sample rate, shared by name through Assets ("click", "music").
// The game's clips are synthesised in code (clip_library.h): such a clip knows its length at once
// and makes its samples the first time they are read. A clip never changes once made. Main thread.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace sm {

class AudioClip {
public:
    // A clip of mono samples in [-1, 1] at `sampleRate` Hz. `seamlessLoop`: the last sample runs
    // on into the first, so the clip can loop without a click.
    AudioClip(std::vector<float> samples, int sampleRate, bool seamlessLoop = false);
    // A clip of `sampleCount` samples that `synthesize` makes on first read (longer or shorter
    // output is cut or padded with silence to the count).
    AudioClip(size_t sampleCount, int sampleRate, std::function<std::vector<float>()> synthesize,
              bool seamlessLoop = false);
    // Lets the audio device drop the copy it made of the samples.
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // The samples, mono, nominally in [-1, 1]; synthesises them on the first call.
    const std::vector<float>& samples() const;
    // Whether the samples exist yet (false until a synthesised clip is first read).
    bool isSynthesized() const { return !m_synthesize; }
    // Samples per second (0 for a clip made with a bad rate, which then has no length).
    int sampleRate() const { return m_sampleRate; }
    // Number of samples (one per frame: clips are mono), known before synthesis.
    size_t sampleCount() const { return m_sampleCount; }
    // Length in seconds at pitch 1.
    double length() const {
        return m_sampleRate > 0 ? static_cast<double>(m_sampleCount) / m_sampleRate : 0.0;
    }
    // Whether the clip was made to loop without a seam.
    bool isSeamlessLoop() const { return m_seamlessLoop; }

private:
    mutable std::vector<float> m_samples;
    mutable std::function<std::vector<float>()> m_synthesize; // empty once the samples exist
    size_t m_sampleCount = 0;
    int m_sampleRate = 0;
    bool m_seamlessLoop = false;
};

} // namespace sm
