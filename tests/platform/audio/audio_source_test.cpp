/*
 * Runs audio sources on the engine's frame clock and checks when they play, where they are in the
 * clip and what the device is told. The fixture opens audio headless and registers a half-second
 * clip; a test that wants the device's side calls record(), which installs a backend writing into
 * `rec`. A source's own state comes from isPlaying() and time(), while `rec.voices` is looked up
 * by the source's voice id. A frame is a sixtieth of a second, so the frame counts follow from
 * clip length divided by pitch, times 60.
 */
#include "recording_backend.h"

#include "platform/assets.h"
#include "platform/audio/audio_source.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace sm::test {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A fresh engine on the silent backend (as in a headless run) with a half-second clip.
struct AudioSourceTest : ::testing::Test {
    // The recording backend keeps a reference to this, so it has to live until the destructor has
    // taken that backend away.
    Recording rec;
    std::unique_ptr<Engine> engine;
    // 22050 samples at 44100 a second are 0.5 s, or 30 frames at pitch 1.
    std::shared_ptr<AudioClip> halfSecond =
        std::make_shared<AudioClip>(std::vector<float>(22050, 0.25f), 44100);

    AudioSourceTest() {
        log::setQuiet(true);
        registerAudioTypes();
        Audio::open({.headless = true});
        engine = std::make_unique<Engine>();
        // Stored under a name so that the JSON templates below can ask for it.
        Assets::put<AudioClip>("half_second", halfSecond);
    }
    // The engine goes first, while the backend its sources talk to is still there. Mute and master
    // volume are global, so they are put back for the next test.
    ~AudioSourceTest() override {
        engine.reset();
        Audio::setBackend(nullptr);
        Audio::setMuted(false);
        Audio::setMasterVolume(1);
    }
    // Sends what the sources do to `rec` from now on.
    void record() { Audio::setBackend(std::make_unique<RecordingBackend>(rec)); }
    // Only sets the source up; the test decides when to call play().
    AudioSource* makeSource(const std::string& name, bool loop = false, float pitch = 1,
                            Transform* parent = nullptr) {
        SceneObject* o = engine->createObject(name, parent);
        auto* s = o->addBehaviour<AudioSource>();
        s->setClip(halfSecond);
        s->setLoop(loop);
        s->setPitch(pitch);
        return s;
    }
    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
};

// A one-shot lasts 30 / pitch frames: 30 at pitch 1, 15 at pitch 2 and 60 at pitch 0.5. The
// changed pitches are checked a frame either side of the end, pitch 1 on the very frame.
TEST_F(AudioSourceTest, PlaysForTheClipLengthOverThePitchOnTheGameClock) {
    struct Case {
        float pitch;
        bool loop;
        int frames;
        bool playing;
        const char* why;
    };
    for (const Case& c : {
             Case{1, false, 29, true, "0.483 s into a 0.5 s clip"},
             Case{1, false, 30, false, "ends on the frame its length runs out"},
             Case{2, false, 14, true, "double speed, 0.233 s in"},
             Case{2, false, 16, false, "double speed is over after 0.25 s"},
             Case{0.5f, false, 59, true, "half speed lasts a second"},
             Case{0.5f, false, 61, false, "half speed is over after a second"},
             Case{1, true, 600, true, "a loop plays on for ten seconds"},
         }) {
        SCOPED_TRACE(c.why);
        AudioSource* s = makeSource("timed");
        s->setLoop(c.loop);
        s->setPitch(c.pitch);
        s->play();
        EXPECT_TRUE(s->isPlaying());
        frames(c.frames);
        EXPECT_EQ(s->isPlaying(), c.playing);
        engine->destroy(&s->object());
        // Gives the destruction a frame to happen before the next case makes its source.
        frames(1);
    }
}

// At frame 15 the clip has 0.25 s left. At double speed that takes 7.5 frames, ending at 22.5, so
// the sound plays at 22 and is over at 23. At half speed it takes 30 frames and ends at 45, as
// does a full restart at frame 15.
TEST_F(AudioSourceTest, ChangesWhilePlayingMoveTheEnd) {
    struct Case {
        // A plain function pointer is enough, since the lambdas in the table capture nothing.
        void (*change)(AudioSource&);
        bool loop;
        int playingAt, stoppedAt; // frames after play (0: never stops); the change comes at frame 15 (0.25 s)
        const char* why;
    };
    for (const Case& c : {
             Case{[](AudioSource& s) { s.setPitch(2); }, false, 22, 23,
                  "the clip's second half at double speed takes 0.125 s"},
             Case{[](AudioSource& s) { s.setPitch(0.5f); }, false, 44, 46,
                  "its second half at half speed takes 0.5 s"},
             Case{[](AudioSource& s) { s.setLoop(false); }, true, 29, 31,
                  "a loop turned off finishes the pass it is in"},
             Case{[](AudioSource& s) { s.setLoop(true); }, false, 600, 0,
                  "a one-shot turned into a loop plays on"},
             Case{[](AudioSource& s) { s.play(); }, false, 44, 46, "play() again starts over"},
         }) {
        SCOPED_TRACE(c.why);
        AudioSource* s = makeSource("changed", c.loop);
        s->play();
        frames(15);
        c.change(*s);
        // The table counts from play(), and 15 of those frames have already run.
        frames(c.playingAt - 15);
        EXPECT_TRUE(s->isPlaying());
        if (c.stoppedAt) {
            frames(c.stoppedAt - c.playingAt);
            EXPECT_FALSE(s->isPlaying());
        }
        engine->destroy(&s->object());
        frames(1);
    }
}

TEST_F(AudioSourceTest, LoopReportsItsPlaceInThePass) {
    AudioSource* s = makeSource("looped", true);
    s->play();
    frames(40); // 0.667 s: a third of the way through the second pass
    // time() wraps at the clip length instead of growing: 40 / 60 s less one pass of 0.5 s leaves
    // 0.1667 s.
    EXPECT_NEAR(s->time(), 0.1667, 1e-3);
    s->stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_EQ(s->time(), 0);
}

// The sound is a loop, which never runs out by itself, so a stopped voice must come from what the
// case did.
TEST_F(AudioSourceTest, SoundStopsWithItsObject) {
    struct Case {
        void (*end)(Engine&, AudioSource&);
        bool sourceSurvives;
        const char* why;
    };
    for (const Case& c : {
             Case{[](Engine&, AudioSource&s) { s.object().setActive(false); }, true, "object deactivated"},
             Case{[](Engine&, AudioSource&s) { s.transform().parent()->object().setActive(false); }, true,
                  "parent deactivated"},
             Case{[](Engine&, AudioSource&s) { s.setEnabled(false); }, true, "source disabled"},
             Case{[](Engine&e, AudioSource&s) { e.destroy(&s.object()); }, false, "object destroyed"},
             Case{[](Engine&e, AudioSource&s) { e.destroy(&s.transform().parent()->object()); }, false,
                  "parent destroyed"},
             Case{[](Engine&e, AudioSource&s) { e.destroy(&s); }, false, "source destroyed"},
         }) {
        SCOPED_TRACE(c.why);
        // `rec` is not emptied between cases, so the count of playing voices below also catches
        // one left over from an earlier case.
        record();
        SceneObject* parent = engine->createObject("parent");
        const Ref<SceneObject> parentRef(parent);
        AudioSource* s = makeSource("engine loop", true, 1, &parent->transform());
        s->play();
        // Kept apart from the source, which some cases destroy before the recording is looked at.
        const VoiceId voice = s->voice();
        ASSERT_TRUE(rec.voices.count(voice));
        frames(3);
        ASSERT_TRUE(rec.voices[voice].playing);
        // Tells afterwards whether the source still exists, which the raw pointer cannot do.
        Ref<AudioSource> ref(s);
        c.end(*engine, *s);
        frames(1);
        EXPECT_FALSE(rec.voices[voice].playing) << "the device still plays it";
        EXPECT_EQ(rec.playingCount(), 0);
        ASSERT_EQ(static_cast<bool>(ref), c.sourceSurvives);
        if (ref) {
            EXPECT_FALSE(ref->isPlaying());
        }
        // Two cases leave no parent or source to tidy up in the usual way, so the parent is
        // destroyed only if its reference still holds.
        if (parentRef) engine->destroy(parentRef.get());
        frames(1);
    }
}

// The JSON leaves out playOnCreate, so this covers the default. The explicit play() at the end
// shows that the reactivated source still works.
TEST_F(AudioSourceTest, PlaysOnCreationNotOnReactivation) {
    std::string error;
    SceneObject* tpl = Content::buildFromText(
        R"({"name": "Tick Sound", "behaviours": [{"type": "AudioSource", "clip": "half_second"}]})",
        "tick.json", error, true);
    ASSERT_NE(tpl, nullptr) << error;
    auto* s = engine->instantiate(*tpl)->getBehaviour<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying()) << "plays on creation unless told otherwise";
    s->object().setActive(false);
    s->object().setActive(true);
    EXPECT_FALSE(s->isPlaying()) << "stopped by the deactivation, not restarted by the activation";
    s->play();
    EXPECT_TRUE(s->isPlaying());
}

TEST_F(AudioSourceTest, PlayIsIgnoredWhileInactiveOrWithoutAClip) {
    record();
    AudioSource* inactive = makeSource("hidden");
    inactive->object().setActive(false);
    inactive->play();
    EXPECT_FALSE(inactive->isPlaying());

    SceneObject* o = engine->createObject("no clip");
    auto* empty = o->addBehaviour<AudioSource>();
    empty->play();
    EXPECT_FALSE(empty->isPlaying());
    EXPECT_EQ(empty->clipLength(), 0);
    // Both sources share this recording, so an empty map shows that neither play() reached the
    // device.
    EXPECT_TRUE(rec.voices.empty());
}

// Volume is held to 0..1 and pitch to kMinPitch..kMaxPitch. The starting values 0.4 and 1.2 are
// neither defaults nor limits, so the NaN row can show that the earlier value was kept. The
// changes come after play(), so they must also reach a voice that is already running.
TEST_F(AudioSourceTest, VolumeAndPitchAreClamped) {
    struct Case {
        float volumeIn, volumeOut, pitchIn, pitchOut;
        const char* why;
    };
    for (const Case& c : {
             Case{0.3f, 0.3f, 1.5f, 1.5f, "in range: kept"},
             Case{-0.5f, 0.0f, 0.0f, AudioSource::kMinPitch, "below range: the lowest allowed"},
             Case{1.5f, 1.0f, 10.0f, AudioSource::kMaxPitch, "above range: the highest allowed"},
             Case{kNaN, 0.4f, kNaN, 1.2f, "NaN: the value before stays"},
             Case{0.0f, 0.0f, -1.0f, AudioSource::kMinPitch, "negative pitch: the lowest allowed"},
         }) {
        SCOPED_TRACE(c.why);
        record();
        AudioSource* s = makeSource("clamped", true);
        s->setVolume(0.4f);
        s->setPitch(1.2f);
        s->play();
        s->setVolume(c.volumeIn);
        s->setPitch(c.pitchIn);
        EXPECT_EQ(s->volume(), c.volumeOut);
        EXPECT_EQ(s->pitch(), c.pitchOut);
        // Read before the object is destroyed; at() throws if the source never started a voice,
        // rather than quietly adding an empty entry.
        const VoiceParams& sent = rec.voices.at(s->voice()).params;
        EXPECT_EQ(sent.gain, c.volumeOut) << "the device hears the clamped volume";
        EXPECT_EQ(sent.pitch, c.pitchOut);
        engine->destroy(&s->object());
        frames(1);
    }
}

// Building the template must make no sound, while each instance starts its own voice on the one
// shared clip. Volume 3 reaches the device as gain 1, and its warning comes with the first
// instance only.
TEST_F(AudioSourceTest, OneShotTemplatePlaysOnceOnEachInstance) {
    record();
    std::string error;
    SceneObject* tpl = Content::buildFromText(
        R"({"name": "Coin Sound", "behaviours": [{"type": "AudioSource", "clip": "half_second",
            "volume": 3, "pitch": 0.5, "loop": false, "playOnCreate": true}]})",
        "coin_sound.json", error, true);
    ASSERT_NE(tpl, nullptr) << error;
    EXPECT_TRUE(rec.voices.empty()) << "a template never plays";

    // The count runs on across tests, so only differences between readings mean anything.
    const int warningsBefore = log::warningCount();
    auto* first = engine->instantiate(*tpl)->getBehaviour<AudioSource>();
    const int warningsAfterFirst = log::warningCount();
    auto* second = engine->instantiate(*tpl)->getBehaviour<AudioSource>();
    EXPECT_EQ(warningsAfterFirst, warningsBefore + 1) << "volume 3 is warned about by object and field";
    EXPECT_EQ(log::warningCount(), warningsAfterFirst) << "once, not on every instance";

    for (AudioSource* s : {first, second}) {
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(s->isPlaying()) << "playing before instantiate returns";
        EXPECT_EQ(s->clip(), halfSecond);
        EXPECT_EQ(s->clipLength(), 0.5);
        const RecordedVoice& v = rec.voices.at(s->voice());
        EXPECT_EQ(v.clip, halfSecond.get());
        EXPECT_EQ(v.params.gain, 1.0f);
        EXPECT_EQ(v.params.pitch, 0.5f);
    }
    // 0.5 s at pitch 0.5 lasts 60 frames; the checks fall at 59 and 61.
    frames(59);
    EXPECT_TRUE(first->isPlaying()) << "half speed: a second long";
    frames(2);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(second->isPlaying());
}

// A wrong clip name costs a warning, not the object: the template is still built, and its instance
// has a null clip and starts no voice.
TEST_F(AudioSourceTest, UnknownClipNameLeavesASilentSource) {
    record();
    std::string error;
    const int warningsBefore = log::warningCount();
    SceneObject* tpl = Content::buildFromText(
        R"({"name": "Odd Sound", "behaviours": [{"type": "AudioSource", "clip": "no_such_clip"}]})",
        "odd.json", error, true);
    ASSERT_NE(tpl, nullptr) << error;
    EXPECT_GT(log::warningCount(), warningsBefore) << "the bad clip name is warned about";
    auto* s = engine->instantiate(*tpl)->getBehaviour<AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->clip(), nullptr);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(rec.voices.empty());
}

TEST_F(AudioSourceTest, PlayingSourcesCarryOnInANewBackend) {
    AudioSource* loop = makeSource("music", true);
    loop->play();
    AudioSource* done = makeSource("finished click");
    done->play();
    frames(40); // the loop is 0.1667 s into its second pass; the one-shot is over
    // `rec` has seen nothing until now, so whatever voices it holds below were started by the
    // change of backend.
    record();
    ASSERT_NE(loop->voice(), 0u);
    const RecordedVoice& v = rec.voices.at(loop->voice());
    EXPECT_EQ(v.clip, halfSecond.get());
    // The new voice begins at the source's current place in the clip, not at zero.
    EXPECT_NEAR(v.offset, loop->time(), 1e-9);
    EXPECT_TRUE(v.params.loop);
    EXPECT_EQ(rec.voices.size(), 1u) << "a finished one-shot is not started again";
}

// The listener's gain is zero while muted and the master volume otherwise. Setting 0.5 during mute
// is remembered and heard on unmute; setting 2 is cut to 1, and NaN then leaves that 1 in place.
TEST_F(AudioSourceTest, MuteSilencesTheListenerNotTheSources) {
    record();
    AudioSource* s = makeSource("music", true);
    s->play();
    Audio::setMuted(true);
    EXPECT_EQ(rec.listenerGain, 0.0f);
    Audio::setMasterVolume(0.5f);
    EXPECT_EQ(rec.listenerGain, 0.0f) << "the volume waits for unmute";
    frames(10);
    EXPECT_TRUE(s->isPlaying()) << "game logic sees the same source muted or not";
    Audio::setMuted(false);
    EXPECT_EQ(rec.listenerGain, 0.5f);
    Audio::setMasterVolume(2);
    EXPECT_EQ(rec.listenerGain, 1.0f);
    Audio::setMasterVolume(kNaN);
    EXPECT_EQ(Audio::masterVolume(), 1.0f);
}

// The false from open() only says that there is no device. Sources still keep their state in a
// headless run, as the tests above rely on.
TEST_F(AudioSourceTest, HeadlessRunHasNoDevice) {
    EXPECT_FALSE(Audio::open({.headless = true}));
    EXPECT_FALSE(Audio::hasDevice());
    EXPECT_EQ(Audio::deviceName(), "");
}

} // namespace
} // namespace sm::test
