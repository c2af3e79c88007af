// The OpenAL Soft backend on its "null" output driver: a real device as far as the library goes,
// with nothing heard, so it runs on machines without sound hardware.
#include "platform/assets.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_source.h"
#include "platform/engine.h"
#include "platform/log.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace sm::test {
namespace {

// Must be in place before the library first looks for a driver.
const bool kNullDriver = [] { return ::setenv("ALSOFT_DRIVERS", "null", 1) == 0; }();

// Opens no device itself, because the tests differ in which device they ask for and when.
struct OpenAlTest : ::testing::Test {
    std::unique_ptr<Engine> engine;
    // 44100 samples at 44100 a second: one second, or 60 frames.
    std::shared_ptr<AudioClip> clip = std::make_shared<AudioClip>(std::vector<float>(44100, 0.1f), 44100);

    OpenAlTest() {
        log::setQuiet(true);
        registerAudioTypes();
        engine = std::make_unique<Engine>();
    }
    // The engine is torn down while the device is still open, so its sources go before what they
    // play on; then the device is closed and the backend removed.
    ~OpenAlTest() override {
        engine.reset();
        Audio::close();
        Audio::setBackend(nullptr);
    }
    void openOrSkip() {
        ASSERT_TRUE(kNullDriver);
        if (!Audio::open()) GTEST_SKIP() << "this OpenAL build has no null output driver";
    }
    AudioSource* makeSource(bool loop) {
        auto* s = engine->createObject("source")->addBehaviour<AudioSource>();
        s->setClip(clip);
        s->setLoop(loop);
        return s;
    }
    // Asks the device, not the source. isPlaying() follows the game clock and can be true while
    // this is false, as when there is no device or no voice left.
    bool heard(const AudioSource& s) { return Audio::backend().isVoicePlaying(s.voice()); }
};

TEST_F(OpenAlTest, DevicePlaysChangesAndStopsVoices) {
    openOrSkip();
    EXPECT_TRUE(Audio::hasDevice());
    EXPECT_FALSE(Audio::deviceName().empty());

    AudioSource* s = makeSource(true);
    s->play();
    EXPECT_TRUE(heard(*s));
    s->setPitch(1.5f);
    s->setVolume(0.5f);
    Audio::setMuted(true);
    Audio::setMuted(false);
    EXPECT_TRUE(heard(*s)) << "changes keep it playing";
    // The id is saved because the voice is checked after stop(), and the next play() may give the
    // source another one.
    const VoiceId first = s->voice();
    s->stop();
    EXPECT_FALSE(Audio::backend().isVoicePlaying(first));

    s->play();
    const VoiceId second = s->voice();
    EXPECT_TRUE(heard(*s));
    engine->destroy(&s->object());
    engine->runFrame();
    EXPECT_FALSE(Audio::backend().isVoicePlaying(second)) << "stops with its object";

    // The clip's buffer goes with the clip; a new clip plays after it.
    clip.reset();
    clip = std::make_shared<AudioClip>(std::vector<float>(4410, 0.2f), 44100);
    AudioSource* next = makeSource(false);
    next->play();
    EXPECT_TRUE(heard(*next));
}

// Game logic must not depend on how many voices the device has: a source that gets none still
// reports that it is playing. All are loops, so none ends during the count.
TEST_F(OpenAlTest, MoreSoundsThanVoicesStillKeepTheirState) {
    openOrSkip();
    const int warningsBefore = log::warningCount();
    std::vector<AudioSource*> sources;
    for (int i = 0; i < 100; ++i) {
        sources.push_back(makeSource(true));
        sources.back()->play();
    }
    int heardCount = 0;
    for (AudioSource* s : sources) {
        EXPECT_TRUE(s->isPlaying()) << "game logic sees every one playing";
        heardCount += heard(*s);
    }
    EXPECT_GT(heardCount, 0);
    EXPECT_LT(heardCount, 100) << "the device has fewer voices than that";
    EXPECT_EQ(log::warningCount(), warningsBefore + 1) << "one line for the dropped sounds, not one each";
}

TEST_F(OpenAlTest, LoopsCarryOnWhenTheDeviceComesBack) {
    openOrSkip();
    AudioSource* music = makeSource(true);
    music->play();
    Audio::close();
    EXPECT_FALSE(Audio::hasDevice());
    EXPECT_TRUE(music->isPlaying());
    // Half a second passes on the game clock with no device, and the loop must keep its state
    // through it.
    engine->runFrames(30);
    ASSERT_TRUE(Audio::open());
    // There was no second play(): opening the device is what started the voice again.
    EXPECT_TRUE(heard(*music)) << "restarted where it had got to";
}

TEST_F(OpenAlTest, MissingDeviceRunsSilently) {
    ASSERT_TRUE(kNullDriver);
    EXPECT_FALSE(Audio::open({.device = "no such device"}));
    EXPECT_FALSE(Audio::hasDevice());
    AudioSource* s = makeSource(false);
    s->play();
    EXPECT_TRUE(s->isPlaying());
    EXPECT_FALSE(heard(*s));
    // The clip lasts 60 frames, so 61 is just past its end even though no device ever played it.
    engine->runFrames(61);
    EXPECT_FALSE(s->isPlaying()) << "the clip's second is up on the game clock";
}

} // namespace
} // namespace sm::test
