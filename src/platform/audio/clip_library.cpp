#include "platform/audio/clip_library.h"

#include "platform/audio/music.h"
#include "platform/audio/synth.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sm {

using namespace synth;

namespace {

// Peak levels: cues sit well under full scale so several at once stay clean, and the loops that
// run for a long time under everything are quieter still.
constexpr double kCuePeak = 0.7;
constexpr double kSoftCuePeak = 0.55;
constexpr double kLoopPeak = 0.4;

Samples silence(double seconds) {
    return Samples(frames(seconds), 0.0f);
}

// A one-shot is finished the same way every time: normalised, and faded at both ends so it
// never starts or stops with a click.
Samples finishCue(Samples s, double peak, double fadeOut = 0.008) {
    normalize(s, peak);
    fadeEdges(s, 0.0008, fadeOut);
    return s;
}

// Sum of decaying sines, the sound of something small and hard being struck.
double struckBody(double t, std::initializer_list<std::pair<double, double>> modes, double tau) {
    double s = 0;
    double k = 1;
    for (auto [hz, level] : modes) {
        s += level * std::sin(kTwoPi * hz * t) * std::exp(-t * k / tau);
        k += 0.7; // higher modes die sooner
    }
    return s;
}

Samples makeClick(double seconds) {
    Samples s = silence(seconds);
    Rng rng(11);
    OnePole hp(3000);
    render(s, 0, seconds, [&](double t) {
        const double tone = std::sin(kTwoPi * 1500 * t) * strike(t, 0.0006, 0.008);
        const double grit = hp.highpass(rng.bipolar()) * std::exp(-t / 0.0015);
        return tone + 0.35 * grit;
    });
    return finishCue(std::move(s), kSoftCuePeak, 0.004);
}

Samples makeSwitch(double seconds) {
    // Two quick blips, low then high: a toggle flipping over.
    Samples s = silence(seconds);
    auto blip = [](double hz) {
        return [hz](double t) {
            const double p = hz * t;
            return (std::sin(kTwoPi * p) + 0.3 * std::sin(2 * kTwoPi * p) + 0.1 * std::sin(3 * kTwoPi * p)) *
                   strike(t, 0.002, 0.022) * release(t, 0.045, 0.01);
        };
    };
    render(s, 0.0, 0.06, blip(700));
    render(s, 0.06, 0.08, blip(1050));
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makeAttached(double seconds) {
    // A bubbly pop that rises: the piece snapped on.
    Samples s = silence(seconds);
    double phase = 0;
    render(s, 0, seconds, [&](double t) {
        const double hz = 350 * std::pow(1100.0 / 350.0, std::min(t / 0.07, 1.0));
        phase += hz / kRate;
        return (std::sin(kTwoPi * phase) + 0.2 * std::sin(kTwoPi * 2 * phase)) * strike(t, 0.002, 0.045);
    });
    render(s, 0, 0.02, [](double t) { return 0.4 * std::sin(kTwoPi * 2400 * t) * strike(t, 0.0005, 0.003); });
    return finishCue(std::move(s), kCuePeak);
}

Samples makeNotAttached(double seconds) {
    // A soft falling "bloop": the piece did not stick.
    Samples s = silence(seconds);
    double phase = 0;
    Svf lp;
    lp.set(1400, 0.8);
    render(s, 0, seconds, [&](double t) {
        const double hz = 520 * std::pow(180.0 / 520.0, std::min(t / 0.3, 1.0));
        phase += hz / kRate;
        const double x = square(phase, hz, 7) * rise(t, 0.006) * release(t, 0.22, 0.12);
        return lp.process(x).low;
    });
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makeWoodblock(double seconds, double low, double high, double tau, uint64_t seed) {
    Samples s = silence(seconds);
    Rng rng(seed);
    Svf bp;
    bp.set(high, 3);
    render(s, 0, seconds, [&](double t) {
        const double body = struckBody(t, {{low, 1.0}, {high, 0.45}}, tau) * rise(t, 0.0006);
        const double knock = bp.process(rng.bipolar()).band * std::exp(-t / 0.002);
        return body + 0.3 * knock;
    });
    return finishCue(std::move(s), kSoftCuePeak, 0.006);
}

Samples makeCountdown(double seconds) {
    // A clear beep per number.
    Samples s = silence(seconds);
    render(s, 0, seconds, [](double t) {
        const double p = 880 * t;
        const double tone =
            std::sin(kTwoPi * p) + 0.25 * std::sin(2 * kTwoPi * p) + 0.08 * std::sin(3 * kTwoPi * p);
        return tone * rise(t, 0.005) * std::exp(-t / 0.5) * release(t, 0.2, 0.14);
    });
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makeCoin(double seconds) {
    // The two-note chime of a coin: a short low note, then a ringing fourth above.
    Samples s = silence(seconds);
    auto chime = [](double hz, double hold, double tau) {
        return [=](double t) {
            const double p = hz * t;
            const double tone =
                std::sin(kTwoPi * p) + 0.22 * std::sin(3 * kTwoPi * p) + 0.07 * std::sin(5 * kTwoPi * p);
            return tone * strike(t, 0.002, tau) * release(t, hold, 0.008);
        };
    };
    render(s, 0.0, 0.08, chime(987.77, 0.065, 0.5));
    render(s, 0.07, 0.39, chime(1318.51, 0.37, 0.12));
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makeCrate(double seconds) {
    // Wood breaking: resonant bands of noise, a few splinters, and a thump underneath.
    Samples s = silence(seconds);
    Rng rng(23);
    Svf b1, b2, b3;
    b1.set(350, 4);
    b2.set(800, 5);
    b3.set(1500, 6);
    double thumpPhase = 0;
    render(s, 0, seconds, [&](double t) {
        const double n = rng.bipolar();
        const double wood = (b1.process(n).band + 0.8 * b2.process(n).band + 0.6 * b3.process(n).band) *
                            strike(t, 0.001, 0.06);
        const double hz = 60 + 50 * std::exp(-t / 0.03);
        thumpPhase += hz / kRate;
        const double thump = std::sin(kTwoPi * thumpPhase) * strike(t, 0.002, 0.05);
        return 2.5 * wood + 0.6 * thump;
    });
    const double splinters[] = {0.03, 0.075, 0.12, 0.19};
    for (double at : splinters) {
        Svf hp;
        hp.set(2200, 0.9);
        Rng grain(static_cast<uint64_t>(at * 1000) + 7);
        render(s, at, 0.06,
               [&](double t) { return 0.35 * hp.process(grain.bipolar()).high * strike(t, 0.0005, 0.012); });
    }
    return finishCue(std::move(s), kCuePeak, 0.02);
}

Samples makeFirework(double seconds) {
    // A rocket lighting: a pop, a rising whistle over a hiss, then crackles.
    Samples s = silence(seconds);
    Rng rng(31);
    Svf hiss;
    double whistle = 0;
    render(s, 0, 1.1, [&](double t) {
        const double sweep = std::min(t / 0.7, 1.0);
        hiss.set(900 + 2600 * sweep, 1.2);
        const double air = hiss.process(rng.bipolar()).band * rise(t, 0.03) * release(t, 0.7, 0.4);
        whistle += (900 + 1500 * sweep) / kRate;
        const double tone = std::sin(kTwoPi * whistle) * 0.18 * rise(t - 0.05, 0.2) * release(t, 0.6, 0.3);
        return 1.4 * air + tone;
    });
    OnePole popLow(900);
    Rng popNoise(37);
    render(s, 0, 0.12, [&](double t) {
        return (popLow.lowpass(popNoise.bipolar()) * 2.5 + 0.5 * std::sin(kTwoPi * 90 * t)) *
               strike(t, 0.001, 0.025);
    });
    Rng when(41);
    for (int i = 0; i < 28; ++i) {
        const double at = 0.75 + 0.6 * when.uniform();
        const double level = 0.5 * (1.0 - (at - 0.75) / 0.7);
        OnePole hp(2500);
        Rng grain(100 + static_cast<uint64_t>(i));
        render(s, at, 0.012,
               [&](double t) { return level * hp.highpass(grain.bipolar()) * strike(t, 0.0004, 0.003); });
    }
    return finishCue(std::move(s), kCuePeak, 0.03);
}

Samples makeSwoosh(double seconds) {
    // Air moving past: band-passed noise that sweeps up and back down.
    Samples s = silence(seconds);
    Rng rng(43);
    Svf bp;
    const double length = seconds;
    render(s, 0, length, [&](double t) {
        const double x = t / length;
        const double bell = std::sin(kPi * x);
        bp.set(400 + 2200 * bell * bell, 1.6);
        return bp.process(rng.bipolar()).band * bell * bell;
    });
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makePunch(double seconds) {
    // A padded thump with a slap on top, lightly saturated.
    Samples s = silence(seconds);
    Rng rng(47);
    OnePole lp(1200);
    OnePole dc(20);
    double phase = 0;
    render(s, 0, seconds, [&](double t) {
        const double hz = 55 + 125 * std::exp(-t / 0.04);
        phase += hz / kRate;
        const double body = std::sin(kTwoPi * phase) * strike(t, 0.0015, 0.08);
        const double slap = lp.lowpass(rng.bipolar()) * std::exp(-t / 0.012);
        return dc.highpass(std::tanh(2.0 * (body + 1.5 * slap)));
    });
    return finishCue(std::move(s), 0.8, 0.02);
}

Samples makeWater(double seconds) {
    // A splash that settles, with bubbles rising through it.
    Samples s = silence(seconds);
    Rng rng(53);
    Svf lp;
    render(s, 0, seconds, [&](double t) {
        lp.set(600 + 2600 * std::exp(-t / 0.15), 0.9);
        return lp.process(rng.bipolar()).low * strike(t, 0.005, 0.22);
    });
    Rng bubbles(59);
    for (int i = 0; i < 14; ++i) {
        const double at = 0.05 + 0.7 * bubbles.uniform();
        const double from = bubbles.range(300, 700);
        const double level = 0.35 * (1.0 - at / 0.9);
        double phase = 0;
        render(s, at, 0.06, [&](double t) {
            phase += from * (1.0 + 0.8 * std::min(t / 0.04, 1.0)) / kRate;
            return level * std::sin(kTwoPi * phase) * strike(t, 0.002, 0.02);
        });
    }
    return finishCue(std::move(s), kCuePeak, 0.03);
}

Samples makeSaw(double seconds) {
    // A spinning blade biting: a buzzing rasp with a metal ring over it.
    Samples s = silence(seconds);
    Rng rng(61);
    Svf hp;
    hp.set(2500, 0.8);
    Svf tone;
    tone.set(2200, 0.7);
    double phase = 0;
    render(s, 0, seconds, [&](double t) {
        const double hz = 160 * (1.0 + 0.04 * std::sin(kTwoPi * 14 * t));
        phase += hz / kRate;
        const double buzz = tone.process(saw(phase, hz, 40)).low;
        const double rasp = hp.process(rng.bipolar()).high * std::fabs(std::sin(kPi * 14 * t));
        const double ring = 0.15 * std::sin(kTwoPi * 2300 * t) * std::exp(-t / 0.25);
        return (buzz + 0.5 * rasp + ring) * rise(t, 0.01) * release(t, 0.45, 0.15);
    });
    return finishCue(std::move(s), kSoftCuePeak);
}

Samples makeLose(double seconds) {
    // The sad trombone: four falling notes, the last one held with a wobble.
    Samples s = silence(seconds);
    struct Note {
        double at, length, midi;
    };
    const Note notes[] = {{0.0, 0.33, 67}, {0.36, 0.33, 66}, {0.72, 0.33, 65}, {1.08, 0.72, 64}};
    for (const Note& n : notes) {
        const double hz = midiToHz(n.midi);
        Svf lp;
        double phase = 0;
        render(s, n.at, n.length + 0.1, [&](double t) {
            const double wobble =
                n.length > 0.5 ? 0.015 * rise(t - 0.15, 0.25) * std::sin(kTwoPi * 5.5 * t) : 0.0;
            const double f = hz * (1.0 + wobble);
            phase += f / kRate;
            const double wah = 350 + 1300 * std::sin(kPi * std::min(t / std::min(n.length, 0.35), 1.0));
            lp.set(wah, 1.4);
            return lp.process(saw(phase, f, 30)).low * rise(t, 0.02) * release(t, n.length, 0.08);
        });
    }
    return finishCue(std::move(s), kCuePeak, 0.03);
}

// A bell-like tone: a sine with one inharmonic partial that fades first.
double bell(double hz, double t, double tau) {
    return (std::sin(kTwoPi * hz * t) + 0.3 * std::sin(kTwoPi * 2.76 * hz * t) * std::exp(-t / (tau * 0.3))) *
           strike(t, 0.002, tau);
}

Samples makeFinishSplash(double seconds) {
    // Confetti: a bright pop, then a glittering run of bells upwards.
    Samples s = silence(seconds);
    Rng rng(67);
    Svf hp;
    hp.set(1500, 0.7);
    render(s, 0, 0.25,
           [&](double t) { return 1.2 * hp.process(rng.bipolar()).high * strike(t, 0.001, 0.05); });
    const double run[] = {84, 88, 91, 96, 100};
    for (int i = 0; i < 5; ++i) {
        const double hz = midiToHz(run[i]);
        render(s, 0.05 + 0.06 * i, 0.8, [&](double t) { return 0.4 * bell(hz, t, 0.22); });
    }
    Rng sparkle(71);
    for (int i = 0; i < 18; ++i) {
        const double at = 0.1 + 0.75 * sparkle.uniform();
        const double hz = sparkle.range(3000, 6000);
        const double level = 0.12 * (1.0 - at);
        render(s, at, 0.05,
               [&](double t) { return level * std::sin(kTwoPi * hz * t) * strike(t, 0.001, 0.012); });
    }
    return finishCue(std::move(s), kCuePeak, 0.04);
}

Samples makeVictory(double seconds) {
    // A short fanfare: a rising triplet into a held major chord.
    Samples s = silence(seconds);
    auto brass = [](double hz, double length, double level) {
        return [=, phase = 0.0, lp = Svf()](double t) mutable {
            const double vib = 1.0 + 0.006 * rise(t - 0.3, 0.3) * std::sin(kTwoPi * 5.0 * t);
            const double f = hz * vib;
            phase += f / kRate;
            lp.set(f * (2.0 + 4.0 * std::exp(-t / 0.15)), 0.9);
            return level * lp.process(saw(phase, f, 24)).low * rise(t, 0.015) * release(t, length, 0.3);
        };
    };
    render(s, 0.00, 0.4, brass(midiToHz(72), 0.1, 0.8));
    render(s, 0.12, 0.4, brass(midiToHz(76), 0.1, 0.8));
    render(s, 0.24, 0.4, brass(midiToHz(79), 0.1, 0.8));
    render(s, 0.36, 1.64, brass(midiToHz(84), 1.25, 0.9));
    render(s, 0.36, 1.64, brass(midiToHz(76), 1.25, 0.4));
    render(s, 0.36, 1.64, brass(midiToHz(79), 1.25, 0.4));
    render(s, 0.36, 1.64, brass(midiToHz(60), 1.25, 0.35));
    return finishCue(std::move(s), kCuePeak, 0.05);
}

// The three loops last exactly one second: every periodic part has a whole number of cycles in it,
// noise is filtered round the loop, and events are drawn round it, so the end runs into the start.

Samples makeDrawingLoop(double seconds) {
    // A marker scratching across paper.
    Samples s = silence(seconds);
    Rng rng(73);
    for (float& x : s)
        x = static_cast<float>(rng.bipolar());
    Svf bp, low;
    bp.set(2600, 0.7);
    low.set(900, 1.2);
    processCircular(s, [&](double x) { return bp.process(x).band + 0.35 * low.process(x).band; });
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double stroke = 0.55 + 0.25 * std::sin(kTwoPi * 3 * t) + 0.15 * std::sin(kTwoPi * 7 * t + 1.0) +
                              0.1 * std::sin(kTwoPi * 11 * t + 2.0);
        s[i] *= static_cast<float>(std::max(stroke, 0.1));
    }
    normalize(s, kLoopPeak * 0.8);
    return s;
}

Samples makeEngineLoop(double seconds) {
    // A small motor: 40 firing pulses a second, uneven in a four-beat pattern, over a rumble.
    Samples s = silence(seconds);
    const double levels[] = {1.0, 0.78, 0.9, 0.72};
    for (int k = 0; k < 40; ++k) {
        const double level = levels[k % 4];
        render(
            s, k / 40.0, 0.06,
            [=](double t) {
                return level *
                       (std::sin(kTwoPi * 95 * t) * std::exp(-t / 0.010) +
                        0.5 * std::sin(kTwoPi * 260 * t) * std::exp(-t / 0.004)) *
                       rise(t, 0.0015);
            },
            true);
    }
    Samples rumble = silence(seconds);
    Rng rng(79);
    for (float& x : rumble)
        x = static_cast<float>(rng.bipolar());
    Svf lp;
    lp.set(300, 0.7);
    processCircular(rumble, [&](double x) { return lp.process(x).low; });
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double throb = 0.6 + 0.4 * std::sin(kTwoPi * 40 * t);
        s[i] += static_cast<float>(0.8 * rumble[i] * throb + 0.12 * std::sin(kTwoPi * 20 * t));
    }
    normalize(s, kLoopPeak * 1.2);
    return s;
}

Samples makePropellerLoop(double seconds) {
    // Blades chopping the air fifteen times a second, over the whine of the motor.
    Samples s = silence(seconds);
    Rng rng(83);
    for (float& x : s)
        x = static_cast<float>(rng.bipolar());
    Svf bp;
    bp.set(700, 0.9);
    processCircular(s, [&](double x) { return bp.process(x).band; });
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const double blade = 0.5 + 0.5 * std::cos(kTwoPi * 15 * t);
        const double chop = 0.25 + 0.75 * blade * blade * blade;
        const double whine =
            std::sin(kTwoPi * 150 * t) + 0.5 * std::sin(kTwoPi * 300 * t) + 0.25 * std::sin(kTwoPi * 450 * t);
        s[i] = static_cast<float>(s[i] * chop + 0.06 * whine);
    }
    normalize(s, kLoopPeak * 1.1);
    return s;
}

struct Entry {
    ClipInfo info;
    double seconds; // the loops' one second is part of their design: whole cycles fit in it
    std::function<Samples(double seconds)> make;
};

Samples tick(double seconds) {
    return makeWoodblock(seconds, 1900, 3100, 0.012, 89);
}
Samples tock(double seconds) {
    return makeWoodblock(seconds, 1150, 1800, 0.018, 97);
}
Samples music(double) {
    return synthesizeMusic();
}

const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {{"click", ClipKind::OneShot, "a button pressed"}, 0.05, makeClick},
        {{"switch", ClipKind::OneShot, "a gadget switched on or off"}, 0.15, makeSwitch},
        {{"attached", ClipKind::OneShot, "a gadget snapped onto the body"}, 0.2, makeAttached},
        {{"not_attached", ClipKind::OneShot, "a gadget dropped off the body"}, 0.36, makeNotAttached},
        {{"tick", ClipKind::OneShot, "a high wooden tick"}, 0.06, tick},
        {{"tock", ClipKind::OneShot, "a lower wooden tock"}, 0.08, tock},
        {{"countdown", ClipKind::OneShot, "one beep of the duel countdown"}, 0.36, makeCountdown},
        {{"coin", ClipKind::OneShot, "a coin picked up"}, 0.46, makeCoin},
        {{"crate", ClipKind::OneShot, "a crate bursting"}, 0.42, makeCrate},
        {{"firework", ClipKind::OneShot, "a firework lighting"}, 1.4, makeFirework},
        {{"swoosh", ClipKind::OneShot, "a glove swinging"}, 0.36, makeSwoosh},
        {{"punch", ClipKind::OneShot, "a glove hitting"}, 0.3, makePunch},
        {{"water", ClipKind::OneShot, "a splash into water"}, 0.9, makeWater},
        {{"saw", ClipKind::OneShot, "a saw blade biting"}, 0.6, makeSaw},
        {{"lose", ClipKind::OneShot, "the level lost"}, 1.95, makeLose},
        {{"finish_splash", ClipKind::OneShot, "confetti at the finish"}, 1.1, makeFinishSplash},
        {{"victory", ClipKind::OneShot, "the level won"}, 2.0, makeVictory},
        {{"drawing", ClipKind::Loop, "the finger drawing"}, 1.0, makeDrawingLoop},
        {{"engine", ClipKind::Loop, "the wheels' motor running"}, 1.0, makeEngineLoop},
        {{"propeller", ClipKind::Loop, "the propeller spinning"}, 1.0, makePropellerLoop},
        {{"music", ClipKind::Music, "the background tune"}, musicLength(), music},
    };
    return list;
}

} // namespace

const std::vector<ClipInfo>& clipCatalogue() {
    static const std::vector<ClipInfo> list = [] {
        std::vector<ClipInfo> out;
        for (const Entry& e : entries())
            out.push_back(e.info);
        return out;
    }();
    return list;
}

std::shared_ptr<AudioClip> synthesizeClip(const std::string& name) {
    for (const Entry& e : entries()) {
        if (name != e.info.name) continue;
        const size_t count = frames(e.seconds);
        // The length is known now; the samples are made when first heard or read, so content
        // loads and headless runs never pay for them.
        return std::make_shared<AudioClip>(
            count, kClipSampleRate, [make = e.make, seconds = e.seconds] { return make(seconds); },
            e.info.kind != ClipKind::OneShot);
    }
    return nullptr;
}

} // namespace sm
