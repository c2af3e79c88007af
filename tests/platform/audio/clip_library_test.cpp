/*
 * Checks the catalogue of synthesized clips: that content finds them by name, that samples are
 * made on first use, and that levels, lengths, ends and loop seams are fit to play. Most tests
 * walk clipCatalogue() and choose their rules by ClipKind, so a newly listed clip is covered
 * without further work. Clips are fetched through Assets, as content does, except where two
 * separate syntheses must be compared. The seam check is itself tried on sine waves whose seams
 * are known.
 */
#include "platform/assets.h"
#include "platform/audio/audio.h"
#include "platform/audio/clip_library.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace sm::test {
namespace {

const ClipInfo* findInfo(const std::string& name) {
    for (const ClipInfo& c : clipCatalogue())
        if (name == c.name) return &c;
    return nullptr;
}

// Registers the types on each call, so a test also works when run alone. A failed lookup is
// reported here and null is still returned.
std::shared_ptr<AudioClip> clipNamed(const std::string& name) {
    registerAudioTypes();
    std::string error;
    auto clip = Assets::get<AudioClip>(name, error);
    EXPECT_NE(clip, nullptr) << error;
    return clip;
}

// The loop runs on from its last sample into its first as smoothly as it runs anywhere inside:
// neither the step nor the bend (second difference) across the seam is larger than the largest
// one within the clip.
bool loopsSeamlessly(const std::vector<float>& x) {
    const size_t n = x.size();
    // Below four samples there is at most one bend inside the clip, too little to judge the seam
    // by. This also keeps the modulo below away from an empty clip.
    if (n < 4) return false;
    auto at = [&](size_t i) { return static_cast<double>(x[i % n]); };
    double maxStep = 0, maxBend = 0;
    // Stops before any index wraps round, so the seam cannot raise the limit it is measured
    // against.
    for (size_t i = 1; i + 1 < n; ++i) {
        maxStep = std::max(maxStep, std::fabs(at(i + 1) - at(i)));
        maxBend = std::max(maxBend, std::fabs(at(i + 1) - 2 * at(i) + at(i - 1)));
    }
    const double seamStep = std::fabs(at(0) - at(n - 1));
    // Two bends reach across the seam, one centred on the last sample and one on the first, and
    // either can be the broken one.
    const double bendBefore = std::fabs(at(0) - 2 * at(n - 1) + at(n - 2));
    const double bendAfter = std::fabs(at(1) - 2 * at(0) + at(n - 1));
    return seamStep <= maxStep && bendBefore <= maxBend && bendAfter <= maxBend;
}

// The wave joins up with its own start only if hz times seconds is a whole number: 440 over one
// second does, 440.25 stops a quarter of a cycle on, at its peak.
std::vector<float> sine(double hz, double seconds) {
    std::vector<float> s(static_cast<size_t>(seconds * kClipSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * static_cast<double>(i) / kClipSampleRate));
    return s;
}

TEST(ClipLibrary, TheGameFindsEveryClipByName) {
    // The names content uses; renaming one silently breaks a sound.
    const char* names[] = {"click",     "switch",    "attached", "not_attached",  "tick",    "tock",
                           "countdown", "coin",      "crate",    "firework",      "swoosh",  "punch",
                           "water",     "saw",       "lose",     "finish_splash", "victory", "drawing",
                           "engine",    "propeller", "music"};
    // The list is written out by hand instead of being read from the catalogue, so a clip renamed
    // there fails here.
    for (const char* name : names) {
        SCOPED_TRACE(name);
        EXPECT_NE(findInfo(name), nullptr);
        EXPECT_NE(clipNamed(name), nullptr);
    }
    std::string error;
    EXPECT_EQ(Assets::get<AudioClip>("no_such_clip", error), nullptr);
    EXPECT_NE(error.find("no_such_clip"), std::string::npos) << error;
}

TEST(ClipLibrary, ClipsAreMadeWhenFirstRead) {
    // Loading content and silent runs only need lengths; the samples wait for a device or a reader.
    Audio::open({.headless = true});
    // Drops clips that earlier tests may already have loaded and synthesized; otherwise the check
    // for an unmade clip would depend on test order.
    Assets::clear();
    auto clip = clipNamed("victory");
    ASSERT_NE(clip, nullptr);
    EXPECT_FALSE(clip->isSynthesized());
    EXPECT_EQ(clip->length(), 2.0);
    // Reading samples() makes the clip, and the result has to match the count announced
    // beforehand.
    EXPECT_EQ(clip->samples().size(), clip->sampleCount());
    EXPECT_TRUE(clip->isSynthesized());
}

TEST(ClipLibrary, ClipsAreCleanAndOfSensibleLength) {
    struct Range {
        ClipKind kind;
        double shortest, longest, loudest;
        const char* why;
    };
    const Range ranges[] = {
        {ClipKind::OneShot, 0.03, 2.5, 0.9, "a cue is short and leaves room for others"},
        {ClipKind::Loop, 0.5, 4.0, 0.6, "a loop is quieter, it runs under everything"},
        {ClipKind::Music, 16.0, 30.0, 0.5, "the tune is short and quiet"},
    };
    for (const ClipInfo& info : clipCatalogue()) {
        SCOPED_TRACE(info.name);
        // The result is dereferenced at once, so each kind in the catalogue needs a row in
        // `ranges`.
        const Range& r = *std::find_if(std::begin(ranges), std::end(ranges),
                                       [&](const Range& x) { return x.kind == info.kind; });
        SCOPED_TRACE(r.why);
        auto clip = clipNamed(info.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->sampleRate(), kClipSampleRate);
        EXPECT_GE(clip->length(), r.shortest);
        EXPECT_LE(clip->length(), r.longest);
        float peak = 0;
        bool finite = true;
        for (float x : clip->samples()) {
            // Tracked apart from the peak because std::max(peak, NaN) returns peak, so a NaN
            // sample would not show there.
            finite = finite && std::isfinite(x);
            peak = std::max(peak, std::fabs(x));
        }
        EXPECT_TRUE(finite);
        EXPECT_LE(peak, r.loudest);
        EXPECT_GT(peak, 0.1f) << "not silent";
        // Music has to loop without a seam too, not only the clips of kind Loop.
        EXPECT_EQ(clip->isSeamlessLoop(), info.kind != ClipKind::OneShot);
    }
}

TEST(ClipLibrary, OneShotsStartAndEndInSilence) {
    for (const ClipInfo& info : clipCatalogue()) {
        if (info.kind != ClipKind::OneShot) continue;
        SCOPED_TRACE(info.name);
        auto clip = clipNamed(info.name);
        ASSERT_NE(clip, nullptr);
        const auto& s = clip->samples();
        EXPECT_LT(std::fabs(s.front()), 1e-3f) << "would click as it starts";
        EXPECT_LT(std::fabs(s.back()), 1e-3f) << "would click as it stops";
    }
}

TEST(ClipLibrary, SeamCheckCatchesBrokenLoops) {
    struct Case {
        double hz;
        bool seamless;
        const char* why;
    };
    // The half-cycle cut is why the bend is checked as well as the step: the wave ends near zero
    // and starts at zero, so there is no jump, but it was falling and now rises. The quarter-cycle
    // cut jumps from about 0.5 to 0.
    for (const Case& c :
         {Case{440, true, "whole cycles"}, Case{440.25, false, "cut a quarter into a cycle: a jump"},
          Case{440.5, false, "cut half way: the wave turns back on itself"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(loopsSeamlessly(sine(c.hz, 1.0)), c.seamless);
    }
}

TEST(ClipLibrary, LoopsRunOnWithoutASeam) {
    for (const ClipInfo& info : clipCatalogue()) {
        if (info.kind == ClipKind::OneShot) continue;
        SCOPED_TRACE(info.name);
        auto clip = clipNamed(info.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(loopsSeamlessly(clip->samples()));
    }
}

// Calls the synthesizer directly, since two lookups through Assets could return one object
// compared with itself. The samples must match exactly, with no tolerance.
TEST(ClipLibrary, SynthesisIsDeterministic) {
    for (const ClipInfo& info : clipCatalogue()) {
        SCOPED_TRACE(info.name);
        auto a = synthesizeClip(info.name);
        auto b = synthesizeClip(info.name);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->samples() == b->samples());
    }
}

TEST(ClipLibrary, EveryClipSoundsDifferent) {
    // Normalised correlation over the stretch two clips share: a copy, or one clip reused under two
    // names, correlates fully.
    std::vector<std::pair<std::string, std::shared_ptr<AudioClip>>> clips;
    for (const ClipInfo& info : clipCatalogue())
        clips.emplace_back(info.name, clipNamed(info.name));
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j) {
            const auto& a = clips[i].second->samples();
            const auto& b = clips[j].second->samples();
            const size_t n = std::min(a.size(), b.size());
            double ab = 0, aa = 0, bb = 0;
            for (size_t k = 0; k < n; ++k) {
                ab += static_cast<double>(a[k]) * b[k];
                aa += static_cast<double>(a[k]) * a[k];
                bb += static_cast<double>(b[k]) * b[k];
            }
            // Loudness cancels out: for b = 0.5a the sums give 0.5 / sqrt(0.25) = 1. The absolute
            // value makes an inverted copy count as a copy, and a silent or empty stretch scores
            // 1.0, which fails instead of dividing by zero.
            const double corr = aa > 0 && bb > 0 ? std::fabs(ab) / std::sqrt(aa * bb) : 1.0;
            EXPECT_LT(corr, 0.8) << clips[i].first << " and " << clips[j].first << " sound alike";
        }
    // insert() reports false for a name already in the set, which catches two entries sharing one
    // name.
    std::set<std::string> names;
    for (const ClipInfo& info : clipCatalogue())
        EXPECT_TRUE(names.insert(info.name).second) << info.name;
}

} // namespace
} // namespace sm::test
