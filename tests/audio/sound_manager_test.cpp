/*
 * Plays sounds through SoundManager's static calls and checks the result: the copies made of a
 * sound template, with their clip, pitch and volume, and the state of the drawing, engine and
 * propeller loops. The tests load a level first, because that brings in the manager; the last one
 * leaves it out and expects silence. Time moves only by frames(n), at 60 frames a second, so
 * throttles, resets and fades can be tied to frame counts. LoopTest adds a vehicle with parts,
 * without which the engine and propeller loops do not start.
 */
#include "feedback_fixture.h"

#include "audio/sound_des.h"
#include "platform/assets.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace game::test {
namespace {

using sm::AudioSource;

// Fires the one-shot cues within a single frame. The looping sounds are left out, as they have
// start and stop calls that the tests make themselves.
void playEveryCue() {
    SoundManager::Click();
    SoundManager::TurnOnOff();
    SoundManager::Attached();
    SoundManager::NotAttached();
    SoundManager::Tick();
    SoundManager::Tock();
    SoundManager::CountDown();
    SoundManager::Coin();
    SoundManager::CoinFin();
    SoundManager::Box();
    SoundManager::Firework();
    SoundManager::Swoosh();
    SoundManager::Punch();
    SoundManager::Water(0.5f);
    SoundManager::Saw();
    SoundManager::Lose();
    SoundManager::FinishSplash();
    SoundManager::Victory();
}

// A null source or one without a clip gives an empty name, so a comparison with the expected clip
// fails with a message instead of a crash.
std::string clipName(const AudioSource* source) {
    return source && source->clip() ? sm::Assets::nameOf(source->clip().get()) : "";
}

using SoundCueTest = FeedbackTest;

// The silent rows have to come before the audible one: copies and loops left over from a row that
// plays would be counted by the rows after it.
TEST_F(SoundCueTest, NothingPlaysUnlessSoundIsExactlyOne) {
    loadLevel();
    // Engine and propeller need parts to start; without a vehicle the last row would fail although
    // the switch is on.
    placeVehicle(2, 1);
    SoundManager& m = *SoundManager::me;
    struct Case {
        std::function<void()> setSwitch;
        bool plays;
        const char* why;
    };
    for (const Case& c :
         {Case{[this] { store.setInt("sound", 0); }, false, "switched off"},
          Case{[this] { store.setInt("sound", 2); }, false, "only exactly 1 is on"},
          Case{[this] { store.setString("sound", "1"); }, false, "a key of another kind reads as off"},
          Case{[this] { store.setInt("sound", 1); }, true, "switched on"}}) {
        SCOPED_TRACE(c.why);
        c.setSwitch();
        // A start value other than 0 makes the reset visible: StartDraw must bring 3 back to 0
        // even in the rows where nothing may sound.
        SoundManager::count_draw = 3;
        playEveryCue();
        SoundManager::StartDraw();
        EXPECT_EQ(SoundManager::count_draw, 0) << "the keep-alive counts whatever the switch";
        SoundManager::StartEngine();
        SoundManager::StartPropeller();
        frames(2);
        EXPECT_EQ(allSoundCount() > 0, c.plays);
        EXPECT_EQ(m.drawing->isPlaying(), c.plays);
        EXPECT_EQ(m.engine->isPlaying(), c.plays);
        EXPECT_EQ(m.propeller->isPlaying(), c.plays);
        EXPECT_EQ(m.engine_on, c.plays);
    }
}

// Three calls in one frame tell the two kinds of cue apart: an unlimited one leaves three copies,
// a throttled one leaves one. The second frame shows that the throttle opens again. Tick has its
// own test because its limit spans two frames.
TEST_F(SoundCueTest, EachCuePlaysItsClipEveryCallOrOncePerFrame) {
    loadLevel();
    struct Case {
        // A plain function pointer, so Water, which takes a volume, is wrapped in a lambda without
        // captures.
        void (*cue)();
        const char* templateName;
        const char* clip;
        int perFrame; // copies from three calls in one frame
        const char* why;
    };
    const Case cases[] = {
        {SoundManager::Click, "sound_click", "click", 3, "button press"},
        {SoundManager::TurnOnOff, "sound_turn_on_off", "switch", 3, "gadget switch"},
        {SoundManager::Attached, "sound_attached", "attached", 1, "throttled by trigger_pop"},
        {SoundManager::NotAttached, "sound_not_attached", "not_attached", 3, "dropped gadget"},
        {SoundManager::Tock, "sound_tock", "tock", 3, "tock is never throttled"},
        {SoundManager::CountDown, "sound_count_down", "countdown", 3, "countdown beat"},
        {SoundManager::Coin, "sound_coin", "coin", 3, "every pickup sounds"},
        {SoundManager::CoinFin, "sound_coin", "coin", 1, "spray coins: trigger_coin"},
        {SoundManager::Box, "sound_box", "crate", 1, "crates: trigger_box"},
        {SoundManager::Firework, "sound_firework", "firework", 3, "fireworks"},
        {SoundManager::Swoosh, "sound_swoosh", "swoosh", 1, "glove swings: trigger_swoosh"},
        {SoundManager::Punch, "sound_punch", "punch", 3, "glove hits"},
        {[] { SoundManager::Water(1); }, "sound_water", "water", 3, "splashes"},
        {SoundManager::Saw, "sound_saw", "saw", 1, "saws: trigger_saw"},
        {SoundManager::Lose, "sound_lose", "lose", 3, "lose panel"},
        {SoundManager::FinishSplash, "sound_finish_splash", "finish_splash", 1, "finish: trigger_splash"},
        {SoundManager::Victory, "sound_victory", "victory", 3, "win panel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        for (int frame = 0; frame < 2; ++frame) {
            // Compared as a difference because copies outlive their frame: Click leaves 3 copies
            // in frame 0, so frame 1 starts at 3 and ends at 6. Coin and CoinFin also share one
            // template.
            const int before = soundCount(c.templateName);
            for (int call = 0; call < 3; ++call)
                c.cue();
            EXPECT_EQ(soundCount(c.templateName) - before, c.perFrame) << "frame " << frame;
            const AudioSource* source = newest(c.templateName);
            ASSERT_NE(source, nullptr);
            EXPECT_TRUE(source->isPlaying()) << "a copy plays its clip at once";
            EXPECT_EQ(clipName(source), c.clip);
            frames(1);
        }
    }
}

// Two calls per frame, so a 1 in the list also shows that the second call was refused.
TEST_F(SoundCueTest, TickSoundsAtMostOncePerPairOfFrames) {
    loadLevel();
    // The first frame left the counter at 1; the pair boundary falls after every odd count.
    std::vector<int> sounded;
    for (int frame = 0; frame < 10; ++frame) {
        const int before = soundCount("sound_tick");
        SoundManager::Tick();
        SoundManager::Tick();
        sounded.push_back(soundCount("sound_tick") - before);
        frames(1);
    }
    // Frame 0 sounds, and the boundary right after it lets frame 1 sound too. From there one tick
    // serves two frames: 2 is silent, 3 sounds, 4 is silent, and so on.
    EXPECT_EQ(sounded, (std::vector<int>{1, 1, 0, 1, 0, 1, 0, 1, 0, 1}));
}

TEST_F(SoundCueTest, CoinPitchClimbsPerCoinAndFallsBackAfterASecond) {
    loadLevel();
    std::vector<float> pitches;
    for (int k = 0; k < 10; ++k) {
        SoundManager::Coin();
        pitches.push_back(newest("sound_coin")->pitch());
        // Three frames are 0.05 s, far inside the second after which the pitch falls back.
        frames(3);
    }
    // The first coin plays at 1.0 and the tenth at 1 + 9 x 0.05 = 1.45.
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(pitches[k], 1.0f + 0.05f * k, 1e-5) << "coin " << k;

    frames(61);
    SoundManager::Coin();
    EXPECT_NEAR(newest("sound_coin")->pitch(), 1.0f, 1e-5) << "a second without a coin resets";

    float highest = 0;
    // All thirty coins fall in one frame, which works because Coin has no throttle. The coin
    // before them played at 1.0, so the twentieth reaches 2.0 and the last ten would go past it
    // without a cap.
    for (int k = 0; k < 30; ++k) {
        SoundManager::Coin();
        highest = std::max(highest, newest("sound_coin")->pitch());
    }
    EXPECT_FLOAT_EQ(highest, 2.0f) << "the climb stops at twice the pitch";
}

TEST_F(SoundCueTest, OnlyTheLatestCoinsSecondResetsThePitch) {
    struct Case {
        int gapFrames;
        float secondPitch;
        const char* why;
    };
    loadLevel();
    // The gaps lie three frames either side of the 60 that make a second, so neither row depends
    // on the exact frame in which the reset runs.
    for (const Case& c :
         {Case{57, 1.05f, "0.95 s later: still climbing"}, Case{63, 1.0f, "1.05 s later: reset"}}) {
        SCOPED_TRACE(c.why);
        frames(120); // let earlier coins' resets run out
        SoundManager::Coin();
        ASSERT_NEAR(newest("sound_coin")->pitch(), 1.0f, 1e-5);
        frames(c.gapFrames);
        SoundManager::Coin();
        EXPECT_NEAR(newest("sound_coin")->pitch(), c.secondPitch, 1e-5);
    }
    // A coin 0.6 s after another keeps the pitch up past the first coin's second.
    frames(120);
    // The coins fall at 0, 0.6 and 1.2 s. The first coin's reset is due at 1.0 s, but by then the
    // second coin has raised the pitch, so the reset leaves it alone and the third coin plays at 1
    // + 2 x 0.05 = 1.1.
    SoundManager::Coin();
    frames(36);
    SoundManager::Coin();
    frames(36);
    SoundManager::Coin();
    EXPECT_NEAR(newest("sound_coin")->pitch(), 1.1f, 1e-5) << "the first coin's reset found a newer value";
}

TEST_F(SoundCueTest, CrateBurstsPlayAtARandomPitchInRange) {
    loadLevel();
    // Both start values lie outside the expected range, so the first pitch replaces them.
    float low = 10, high = 0;
    for (int frame = 0; frame < 40; ++frame) {
        SoundManager::Box();
        const float pitch = newest("sound_box")->pitch();
        low = std::min(low, pitch);
        high = std::max(high, pitch);
        // Box makes one copy per frame at most; without this step newest() would keep returning
        // the same copy and its one pitch.
        frames(1);
    }
    EXPECT_GE(low, 0.8f);
    EXPECT_LE(high, 1.2f);
    EXPECT_GT(high - low, 0.1f) << "the pitch varies between bursts";
}

TEST_F(SoundCueTest, WaterScalesTheTemplatesVolume) {
    loadLevel();
    // Read from the template, since the volume of a copy has already been scaled.
    const float authored = sm::Content::templateNamed("sound_water")->getBehaviour<AudioSource>()->volume();
    struct Case {
        float volume;
        const char* why;
    };
    for (const Case& c : {Case{0.5f, "the vehicle"}, Case{0.1f, "a crate"}, Case{1.0f, "full"}}) {
        SCOPED_TRACE(c.why);
        SoundManager::Water(c.volume);
        // The factor applies to the authored volume and not to the previous copy: after 0.5 and
        // 0.1, a factor of 1 still gives the full volume.
        EXPECT_FLOAT_EQ(newest("sound_water")->volume(), authored * c.volume);
    }
}

TEST_F(SoundCueTest, DrawingLoopStopsOnTheFifthTickWithoutKeepAlive) {
    loadLevel();
    AudioSource& drawing = *SoundManager::me->drawing;
    for (int frame = 0; frame < 20; ++frame) {
        // Renewed before each frame, so the count of ticks without a keep-alive stays below the
        // limit.
        SoundManager::StartDraw();
        frames(1);
        ASSERT_TRUE(drawing.isPlaying()) << "frame " << frame;
    }
    // Twenty frames are about 0.33 s of playback. Had a later StartDraw restarted the clip, its
    // time would be close to 0.
    EXPECT_GT(drawing.time(), 0.3) << "kept alive, never restarted";
    SoundManager::StartDraw();
    for (int tick = 1; tick <= 4; ++tick) {
        frames(1);
        EXPECT_TRUE(drawing.isPlaying()) << "tick " << tick;
        EXPECT_TRUE(SoundManager::is_drawing);
    }
    frames(1);
    EXPECT_FALSE(drawing.isPlaying()) << "the fifth tick stops it";
    EXPECT_FALSE(SoundManager::is_drawing);
    SoundManager::StartDraw();
    // Checked without a frame in between, so StartDraw itself must start the source.
    EXPECT_TRUE(drawing.isPlaying()) << "drawing again starts it again";
}

// The two faded loops behave alike; each test runs on both.
struct Loop {
    const char* name;
    void (*start)();
    void (*stop)();
    // Pointers to members, resolved against SoundManager::me when a test runs, so the table can be
    // built before a manager exists.
    sm::Ref<AudioSource> SoundManager::*source;
    bool SoundManager::*on;
};
const Loop kLoops[] = {
    {"engine", SoundManager::StartEngine, SoundManager::StopEngine, &SoundManager::engine,
     &SoundManager::engine_on},
    {"propeller", SoundManager::StartPropeller, SoundManager::StopPropeller, &SoundManager::propeller,
     &SoundManager::propeller_on},
};

struct LoopTest : FeedbackTest {
    // The vehicle's active wheels and propellers; assigning places the vehicle (none for nullopt).
    struct Parts {
        LoopTest* test;
        Parts& operator=(std::optional<int> n) {
            test->placeVehicle(n);
            return *this;
        }
    } parts{this};
    // The level supplies the manager and two parts let both loops start. Tests that need another
    // number assign parts again.
    void SetUp() override {
        loadLevel();
        parts = 2;
    }
    // Needs a loaded level, because it dereferences SoundManager::me.
    AudioSource& sourceOf(const Loop& l) { return *((*SoundManager::me).*l.source); }
    // Volumes seen after each of `n` frames.
    std::vector<float> volumes(const Loop& l, int n) {
        std::vector<float> v;
        for (int i = 0; i < n; ++i) {
            frames(1);
            // -1 marks a frame in which the source is not playing. It lies below the volumes of a
            // fade, so it differs from a playing source at volume 0 and still fits the sorted
            // checks.
            v.push_back(sourceOf(l).isPlaying() ? sourceOf(l).volume() : -1);
        }
        return v;
    }
};

TEST_F(LoopTest, FadesInToTheAuthoredVolumeIn045Seconds) {
    for (const Loop& l : kLoops) {
        SCOPED_TRACE(l.name);
        // Read before start(), because the fade overwrites the volume.
        const float full = sourceOf(l).volume();
        l.start();
        // Asked for between frames, the fade's clock starts with the frame after the next.
        const std::vector<float> v = volumes(l, 30);
        // Skips the frames before the source begins to play.
        const auto first = std::find_if(v.begin(), v.end(), [](float x) { return x >= 0; });
        ASSERT_NE(first, v.end());
        EXPECT_NEAR(*first, full / 10, 1e-5) << "starts at a tenth";
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << "rises only";
        // v[i] lies i frames into the fade: v[26] is 26/60 = 0.43 s and v[27] is 27/60 = 0.45 s.
        EXPECT_LT(v[26], full) << "not yet full at 0.43 s";
        EXPECT_NEAR(v[27], full, 1e-5) << "full at 0.45 s";
        EXPECT_NEAR(v.back(), full, 1e-5);
    }
}

TEST_F(LoopTest, FadesOutToSilenceAndStops) {
    for (const Loop& l : kLoops) {
        SCOPED_TRACE(l.name);
        const float full = sourceOf(l).volume();
        l.start();
        // Half a second outlasts the 0.45 s fade-in, so the fade-out begins at full volume.
        frames(30);
        l.stop();
        EXPECT_FALSE((*SoundManager::me).*l.on);
        const std::vector<float> v = volumes(l, 30);
        EXPECT_NEAR(v[1], full * 0.9f, 1e-5) << "down by a tenth at once";
        // Read backwards, the volumes must rise; the -1 entries at the end come first in that
        // direction and fit the order.
        EXPECT_TRUE(std::is_sorted(v.rbegin(), v.rend())) << "falls only";
        // The fade moves in steps: one frame before the end it still holds the last tenth, then it
        // drops straight to silence.
        EXPECT_NEAR(v[26], full * 0.1f, 1e-5) << "still heard at a tenth at 0.43 s";
        EXPECT_EQ(v[27], -1) << "silenced and stopped at 0.45 s";
        EXPECT_FALSE(sourceOf(l).isPlaying());
        EXPECT_FLOAT_EQ(sourceOf(l).volume(), 0.0f);
    }
}

TEST_F(LoopTest, StartingAgainDuringTheFadeOutKeepsItPlaying) {
    for (const Loop& l : kLoops) {
        SCOPED_TRACE(l.name);
        const float full = sourceOf(l).volume();
        l.start();
        frames(30);
        l.stop();
        // Ten frames are 0.17 s, so the fade-out is still running when the loop is started again.
        frames(10);
        l.start();
        // Forty frames reach past the point where the abandoned fade-out would have stopped the
        // source, and leave time for the new fade-in to finish.
        const std::vector<float> v = volumes(l, 40);
        EXPECT_EQ(std::count(v.begin(), v.end(), -1.0f), 0) << "never stops";
        EXPECT_NEAR(v.back(), full, 1e-5) << "back at full volume";
        l.stop();
        frames(30);
    }
}

TEST_F(LoopTest, StartsOnlyWhileTheVehicleHasThoseParts) {
    struct Case {
        std::optional<int> parts;
        bool starts;
        const char* why;
    };
    for (const Loop& l : kLoops) {
        for (const Case& c : {Case{std::nullopt, false, "no vehicle"}, Case{0, false, "none left"},
                              Case{1, true, "one is enough"}}) {
            SCOPED_TRACE(std::string(l.name) + ": " + c.why);
            parts = c.parts;
            l.start();
            frames(30);
            EXPECT_EQ(sourceOf(l).isPlaying(), c.starts);
            EXPECT_EQ((*SoundManager::me).*l.on, c.starts);
            // Lets the loop fade out so that the next row starts from silence. In the rows where
            // nothing started, this calls stop() on a loop that is off.
            l.stop();
            frames(30);
        }
    }
}

TEST_F(LoopTest, LosingTheLastPartStopsTheLoopOnTheNextTick) {
    for (const Loop& l : kLoops) {
        SCOPED_TRACE(l.name);
        parts = 1;
        l.start();
        frames(30);
        parts = 0; // a saw took the last one
        // One frame is enough for the flag, as the tick checks the parts. The source still has to
        // fade out, so it is checked 30 frames later.
        frames(1);
        EXPECT_FALSE((*SoundManager::me).*l.on) << "the frame tick stopped it";
        frames(30);
        EXPECT_FALSE(sourceOf(l).isPlaying());
    }
}

TEST_F(SoundCueTest, OneShotsAreRemovedAQuarterSecondAfterTheirClip) {
    loadLevel();
    struct Case {
        void (*cue)();
        const char* templateName;
        const char* why;
    };
    for (const Case& c : {Case{SoundManager::Click, "sound_click", "a short click"},
                          Case{SoundManager::Victory, "sound_victory", "the long win jingle"},
                          Case{SoundManager::Box, "sound_box", "a crate at a changed pitch"}}) {
        SCOPED_TRACE(c.why);
        const double spawned = sm::Time::timeAsDouble();
        c.cue();
        ASSERT_EQ(soundCount(c.templateName), 1);
        const double life = newest(c.templateName)->clipLength() + 0.25;
        // The removal is scheduled on the copy's first frame, the one after it was made.
        while (sm::Time::timeAsDouble() < spawned + life - 1e-3) {
            // Checked in each frame up to a millisecond before the removal is due, so an early
            // removal is caught in the frame where it happens.
            ASSERT_EQ(soundCount(c.templateName), 1)
                << "removed early at " << sm::Time::timeAsDouble() - spawned;
            frames(1);
        }
        // Two frames cover the late scheduling and the rounding of the due time up to a whole
        // frame.
        frames(2);
        EXPECT_EQ(soundCount(c.templateName), 0) << "gone by clip length + 0.25 s and a frame";
    }
    sm::SceneObject* silent = engine->createObject("sound_silent");
    // With no AudioSource there is no clip length to add, which leaves 0.25 s: 14 frames are 0.23
    // s, and 17 are 0.28 s.
    silent->addBehaviour<SoundDes>();
    frames(14);
    EXPECT_EQ(soundCount("sound_silent"), 1);
    frames(3);
    EXPECT_EQ(soundCount("sound_silent"), 0) << "without a source: after a quarter second";
}

TEST_F(FeedbackTest, WithoutAManagerEveryCueIsSilentAndSafe) {
    // A scene without sound objects, as during the loading scene.
    placeVehicle(4);
    // The cues are static, so they can be called with no manager in the scene. The vehicle has
    // parts, so the engine and propeller calls are not turned away for want of them.
    playEveryCue();
    SoundManager::StartDraw();
    SoundManager::StopDraw();
    SoundManager::StartEngine();
    SoundManager::StopEngine();
    SoundManager::StartPropeller();
    SoundManager::StopPropeller();
    frames(2);
    EXPECT_EQ(allSoundCount(), 0);
}

} // namespace
} // namespace game::test
