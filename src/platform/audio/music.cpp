// The background tune: sixteen bars in C major at 140 beats a minute, a marimba-like melody over
// off-beat chords, a bouncing bass and light percussion. Every note is drawn round the loop, so the
// tails of the last bar ring on into the first and the tune repeats without a seam.
#include "platform/audio/music.h"

#include <array>
#include <cmath>

namespace sm {

using namespace synth;

namespace {

constexpr int kBars = 16;
constexpr size_t kSamplesPerBeat = 18900; // 140 beats a minute at 44.1 kHz, exactly
constexpr double kEighth = static_cast<double>(kSamplesPerBeat) / 2.0 / kRate;

struct Note {
    int at;     // eighths from the start of the bar
    int length; // eighths
    int midi;
};

// The melody, bar by bar.
const std::array<std::vector<Note>, kBars>& melody() {
    static const std::array<std::vector<Note>, kBars> bars = {{
        {{0, 2, 76}, {2, 1, 79}, {3, 1, 76}, {4, 2, 84}, {6, 2, 79}},
        {{0, 2, 74}, {2, 1, 71}, {3, 1, 74}, {4, 3, 79}},
        {{0, 1, 69}, {1, 1, 72}, {2, 2, 76}, {4, 2, 81}, {6, 1, 79}, {7, 1, 76}},
        {{0, 2, 77}, {2, 2, 81}, {4, 4, 84}},
        {{0, 1, 79}, {1, 1, 81}, {2, 2, 79}, {4, 1, 76}, {5, 1, 79}, {6, 2, 84}},
        {{0, 2, 83}, {2, 1, 81}, {3, 1, 79}, {4, 4, 74}},
        {{0, 2, 81}, {2, 1, 79}, {3, 1, 77}, {4, 2, 72}, {6, 2, 77}},
        {{0, 4, 79}, {4, 2, 74}, {6, 2, 71}},
        {{0, 2, 84}, {2, 1, 81}, {3, 1, 84}, {4, 2, 81}, {6, 2, 77}},
        {{0, 2, 83}, {2, 1, 79}, {3, 1, 83}, {4, 4, 86}},
        {{0, 2, 83}, {2, 2, 79}, {4, 2, 76}, {6, 2, 79}},
        {{0, 3, 81}, {3, 1, 79}, {4, 4, 76}},
        {{0, 1, 77}, {1, 1, 81}, {2, 1, 84}, {3, 1, 81}, {4, 1, 77}, {5, 1, 81}, {6, 2, 84}},
        {{0, 2, 86}, {2, 1, 84}, {3, 1, 83}, {4, 2, 81}, {6, 2, 83}},
        {{0, 4, 84}, {4, 2, 79}, {6, 2, 76}},
        {{0, 3, 72}, {4, 2, 74}, {6, 2, 71}},
    }};
    return bars;
}

struct Chord {
    int bass;                 // root, in the bass octave
    std::array<int, 3> notes; // close voicing around middle C
};

const Chord kC{48, {60, 64, 67}};
const Chord kG{43, {59, 62, 67}};
const Chord kAm{45, {60, 64, 69}};
const Chord kF{41, {60, 65, 69}};
const Chord kEm{40, {59, 64, 67}};

// One chord per half bar.
const std::array<Chord, kBars * 2>& harmony() {
    static const std::array<Chord, kBars* 2> halves = [] {
        const Chord bars[kBars] = {kC, kG, kAm, kF, kC, kG, kF, kG, kF, kG, kEm, kAm, kF, kG, kC, kC};
        std::array<Chord, kBars * 2> out{};
        for (int b = 0; b < kBars; ++b)
            out[2 * b] = out[2 * b + 1] = bars[b];
        out[2 * kBars - 1] = kG; // turn back round to the top
        return out;
    }();
    return halves;
}

double eighthAt(int bar, int eighth) {
    return (bar * 8 + eighth) * kEighth;
}

// Instruments: each gives the sample t seconds into a note of `length` seconds.
auto lead(double hz, double length) {
    return [=, phase = 0.0](double t) mutable {
        const double vib = 1.0 + 0.004 * rise(t - 0.25, 0.2) * std::sin(kTwoPi * 5.5 * t);
        phase += hz * vib / kRate;
        static constexpr double kPartials[] = {1.0, 0.3, 0.12, 0.05};
        const double tone = harmonics(phase, 4, 1, [](int h) { return kPartials[h - 1]; });
        const double env = rise(t, 0.006) * (0.55 * std::exp(-t / 0.18) + 0.45 * std::exp(-t / 1.2));
        return tone * env * release(t, length, 0.08);
    };
}

auto keys(double hz) {
    return [=](double t) {
        const double p = hz * t;
        return harmonics(p, 2, 1, [](int h) { return h == 1 ? 1.0 : 0.2; }) * strike(t, 0.004, 0.09) *
               release(t, 0.16, 0.04);
    };
}

auto bass(double hz, double length) {
    return [=](double t) {
        const double p = hz * t;
        const double tone = triangle(p, hz, 7) + 0.35 * std::sin(2 * kTwoPi * p);
        const double env = rise(t, 0.005) * (0.6 * std::exp(-t / 0.3) + 0.4);
        return tone * env * release(t, length, 0.05);
    };
}

auto kick() {
    return [phase = 0.0](double t) mutable {
        phase += (50 + 90 * std::exp(-t / 0.03)) / kRate;
        return std::sin(kTwoPi * phase) * strike(t, 0.001, 0.12);
    };
}

auto hat(uint64_t seed, double level) {
    return [=, rng = Rng(seed), hp = makeSvf(7000, 0.8)](double t) mutable {
        return level * hp.process(rng.bipolar()).high * strike(t, 0.0005, 0.015);
    };
}

auto clap(uint64_t seed) {
    return [=, rng = Rng(seed), bp = makeSvf(1500, 1.0)](double t) mutable {
        // Three quick hits make it a clap rather than a click.
        const double hits = std::exp(-t / 0.05) + std::exp(-std::fabs(t - 0.008) / 0.004) * 0.6 +
                            std::exp(-std::fabs(t - 0.016) / 0.004) * 0.4;
        return bp.process(rng.bipolar()).band * hits * rise(t, 0.0005);
    };
}

} // namespace

double musicLength() {
    return static_cast<double>(kSamplesPerBeat * 4 * kBars) / kRate;
}

Samples synthesizeMusic() {
    const size_t total = kSamplesPerBeat * 4 * kBars;
    Samples mix(total, 0.0f);
    Samples leadBus(total, 0.0f);

    for (int bar = 0; bar < kBars; ++bar) {
        for (const Note& n : melody()[bar]) {
            const double length = n.length * kEighth * 0.9;
            render(leadBus, eighthAt(bar, n.at), length + 0.1, lead(midiToHz(n.midi), length), true);
        }
        for (int e = 0; e < 8; ++e) {
            const Chord& chord = harmony()[bar * 2 + e / 4];
            const double at = eighthAt(bar, e);
            // Bass on the beats: root, fifth, root, fifth.
            if (e % 2 == 0) {
                const int note = chord.bass + ((e / 2) % 2 == 0 ? 0 : 7);
                render(
                    mix, at, kEighth * 1.6 + 0.05,
                    [b = bass(midiToHz(note), kEighth * 1.6)](double t) { return 0.75 * b(t); }, true);
            }
            // Chords on the off-beats.
            if (e % 2 == 1)
                for (int note : chord.notes)
                    render(
                        mix, at, 0.2, [k = keys(midiToHz(note))](double t) { return 0.22 * k(t); }, true);
            // Kick on one and three, clap on two and four, a shaker on every eighth.
            if (e == 0 || e == 4)
                render(
                    mix, at, 0.35, [k = kick()](double t) mutable { return 0.7 * k(t); }, true);
            if (e == 2 || e == 6)
                render(
                    mix, at, 0.2, [c = clap(1000u + bar * 8 + e)](double t) mutable { return 0.25 * c(t); },
                    true);
            render(mix, at, 0.06, hat(2000u + bar * 8 + e, e % 2 ? 0.16 : 0.09), true);
        }
    }

    // A soft echo on the melody, three eighths behind, fed round the loop.
    const size_t delay = kSamplesPerBeat * 3 / 2;
    Samples echo = leadBus;
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < total; ++i)
            echo[i] = leadBus[i] + 0.3f * echo[(i + total - delay) % total];
    for (size_t i = 0; i < total; ++i)
        mix[i] += 0.8f * leadBus[i] + 0.25f * (echo[i] - leadBus[i]);

    // Take the edge off the top end for small speakers.
    OnePole soften(9000);
    processCircular(mix, [&](double x) { return soften.lowpass(x); });
    normalize(mix, 0.4);
    return mix;
}

} // namespace sm
