// Small synthesis kit behind the clip library (private to the audio layer). Everything is plain
// double arithmetic in a fixed order with our own noise generator, so a clip comes out the same on
// every run.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace sm::synth {

inline constexpr double kRate = 44100.0;
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double kTwoPi = 2.0 * kPi;

using Samples = std::vector<float>;

inline size_t frames(double seconds) {
    return seconds <= 0 ? 0 : static_cast<size_t>(std::lround(seconds * kRate));
}
inline double midiToHz(double note) {
    return 440.0 * std::pow(2.0, (note - 69.0) / 12.0);
}

// xorshift64*: cheap, and the same sequence on every platform.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    uint64_t next() {
        m_state ^= m_state >> 12;
        m_state ^= m_state << 25;
        m_state ^= m_state >> 27;
        return m_state * 0x2545F4914F6CDD1Dull;
    }
    // Uniform in [0, 1).
    double uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double bipolar() { return 2.0 * uniform() - 1.0; }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

private:
    uint64_t m_state;
};

// State-variable filter in the trapezoidal form: stays stable while its cutoff moves every sample.
class Svf {
public:
    struct Out {
        double low, band, high;
    };
    void set(double cutoffHz, double q) {
        const double fc = std::fmin(std::fmax(cutoffHz, 10.0), kRate * 0.45);
        m_g = std::tan(kPi * fc / kRate);
        m_k = 1.0 / q;
        m_a1 = 1.0 / (1.0 + m_g * (m_g + m_k));
        m_a2 = m_g * m_a1;
        m_a3 = m_g * m_a2;
    }
    Out process(double x) {
        const double v3 = x - m_ic2;
        const double v1 = m_a1 * m_ic1 + m_a2 * v3;
        const double v2 = m_ic2 + m_a2 * m_ic1 + m_a3 * v3;
        m_ic1 = 2.0 * v1 - m_ic1;
        m_ic2 = 2.0 * v2 - m_ic2;
        return {v2, v1, x - m_k * v1 - v2};
    }

private:
    double m_g = 0, m_k = 1, m_a1 = 0, m_a2 = 0, m_a3 = 0;
    double m_ic1 = 0, m_ic2 = 0;
};

inline Svf makeSvf(double cutoffHz, double q) {
    Svf f;
    f.set(cutoffHz, q);
    return f;
}

// One-pole smoother: low pass, and high pass as its complement.
class OnePole {
public:
    explicit OnePole(double cutoffHz = 1000) { set(cutoffHz); }
    void set(double cutoffHz) { m_a = 1.0 - std::exp(-kTwoPi * cutoffHz / kRate); }
    double lowpass(double x) { return m_y += m_a * (x - m_y); }
    double highpass(double x) { return x - lowpass(x); }

private:
    double m_a = 0, m_y = 0;
};

// Raised-cosine rise from 0 at t = 0 to 1 at t = rise.
inline double rise(double t, double rise) {
    if (t <= 0) return 0;
    if (t >= rise) return 1;
    return 0.5 - 0.5 * std::cos(kPi * t / rise);
}
// 1 until `length`, then a raised-cosine fall to 0 over `release`.
inline double release(double t, double length, double release) {
    if (t <= length) return 1;
    if (t >= length + release) return 0;
    return 0.5 + 0.5 * std::cos(kPi * (t - length) / release);
}
// A struck envelope: a short rise, then exponential decay with time constant `tau`.
inline double strike(double t, double attack, double tau) {
    return rise(t, attack) * std::exp(-t / tau);
}

// Band-limited waveforms from sums of harmonics (phase in cycles, `hz` to stop below Nyquist).
inline int harmonicsBelowNyquist(double hz, int wanted) {
    const int n = hz > 0 ? static_cast<int>(kRate * 0.45 / hz) : wanted;
    return n < wanted ? (n < 1 ? 1 : n) : wanted;
}
// Sum of weight(h) * sin(2π h phase) over h = 1, 1 + step, ... up to n: the harmonics come from the
// angle-addition recurrence, two library calls per sample instead of one per harmonic.
template <class W> double harmonics(double phase, int n, int step, W&& weight) {
    const double x = kTwoPi * phase;
    const double s1 = std::sin(x), c1 = std::cos(x);
    double s = s1, c = c1, sum = 0;
    for (int h = 1; h <= n; ++h) {
        if ((h - 1) % step == 0) sum += weight(h) * s;
        const double next = s * c1 + c * s1;
        c = c * c1 - s * s1;
        s = next;
    }
    return sum;
}
inline double saw(double phase, double hz, int wanted = 24) {
    return harmonics(phase, harmonicsBelowNyquist(hz, wanted), 1, [](int h) { return 1.0 / h; }) *
           (2.0 / kPi);
}
inline double square(double phase, double hz, int wanted = 24) {
    return harmonics(phase, harmonicsBelowNyquist(hz, wanted), 2, [](int h) { return 1.0 / h; }) *
           (4.0 / kPi);
}
inline double triangle(double phase, double hz, int wanted = 9) {
    return harmonics(phase, harmonicsBelowNyquist(hz, wanted), 2,
                     [](int h) { return ((h / 2) % 2 ? -1.0 : 1.0) / (h * h); }) *
           (8.0 / (kPi * kPi));
}

// Adds a voice to `out`: f(t) gives its sample t seconds after `start`, called in order of rising
// t (so f may keep state), for `duration` seconds. With `wrap`, samples past the end of `out` go
// round to its start: how loops let their tails run into their first bars.
template <class F> void render(Samples& out, double start, double duration, F&& f, bool wrap = false) {
    const size_t n = out.size();
    if (n == 0) return;
    const size_t first = frames(start);
    const size_t count = frames(duration);
    for (size_t i = 0; i < count; ++i) {
        size_t at = first + i;
        if (at >= n) {
            if (!wrap) break;
            at %= n;
        }
        out[at] += static_cast<float>(f(static_cast<double>(i) / kRate));
    }
}

// Runs a stateful per-sample process over a loop twice and keeps the second pass, so the filter
// state at the loop's start is the one its end leaves behind: no seam.
template <class F> void processCircular(Samples& s, F&& step) {
    for (float x : s)
        (void)step(static_cast<double>(x));
    for (float& x : s)
        x = static_cast<float>(step(static_cast<double>(x)));
}

inline float peakOf(const Samples& s) {
    float p = 0;
    for (float x : s)
        p = std::fmax(p, std::fabs(x));
    return p;
}
// Scales so the loudest sample is `peak`.
inline void normalize(Samples& s, double peak) {
    const float p = peakOf(s);
    if (p <= 0) return;
    const float k = static_cast<float>(peak / p);
    for (float& x : s)
        x *= k;
}
// Short raised-cosine fades at both ends, so a one-shot starts and stops in silence.
inline void fadeEdges(Samples& s, double in, double out) {
    const size_t n = s.size();
    const size_t a = frames(in), b = frames(out);
    for (size_t i = 0; i < a && i < n; ++i)
        s[i] *= static_cast<float>(rise(static_cast<double>(i), static_cast<double>(a)));
    for (size_t i = 0; i < b && i < n; ++i)
        s[n - 1 - i] *= static_cast<float>(rise(static_cast<double>(i), static_cast<double>(b)));
}
// Removes the mean (thumps and sweeps can leave an offset that would click at the end).
inline void removeDc(Samples& s) {
    if (s.empty()) return;
    double sum = 0;
    for (float x : s)
        sum += x;
    const float mean = static_cast<float>(sum / static_cast<double>(s.size()));
    for (float& x : s)
        x -= mean;
}

} // namespace sm::synth
