/*
 * Calls VibroManager's static functions and compares the presets recorded in haptics->played with
 * the expected list, order included. Impacts are limited to one per kind and frame by the enable
 * flags, which a manager in a loaded level sets again each frame; success and failure patterns
 * have no limit. The tests cover the limits, the "vibro" switch and a scene without a manager.
 */
#include "feedback_fixture.h"

namespace game::test {
namespace {

using HapticTest = FeedbackTest;

TEST_F(HapticTest, ImpactsPulseOncePerFrameEachAndPatternsEveryCall) {
    loadLevel();
    struct Case {
        std::vector<void (*)()> calls; // all in one frame
        std::vector<HapticPreset> played;
        const char* why;
    };
    using P = HapticPreset;
    const Case cases[] = {
        {{VibroManager::Slight, VibroManager::Slight, VibroManager::Slight},
         {P::lightImpact},
         "three crates, one pulse"},
        {{VibroManager::Slight, VibroManager::Medium}, {P::lightImpact, P::mediumImpact}, "separate limits"},
        {{VibroManager::Heavy, VibroManager::Heavy}, {P::heavyImpact}, "heavy is limited too"},
        {{VibroManager::Medium, VibroManager::Medium, VibroManager::Slight},
         {P::mediumImpact, P::lightImpact},
         "medium"},
        {{VibroManager::Success, VibroManager::Success}, {P::success, P::success}, "success every call"},
        {{VibroManager::Fail, VibroManager::Fail, VibroManager::Slight},
         {P::failure, P::failure, P::lightImpact},
         "failure every call"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // Clears the record so that a row sees its own pulses and none from the row before.
        haptics->played.clear();
        for (auto call : c.calls)
            call();
        EXPECT_EQ(haptics->played, c.played);
        frames(1); // the manager re-arms the impacts
    }
}

TEST_F(HapticTest, NothingPlaysUnlessVibroIsExactlyOneAndTheLimitsAreLeftAlone) {
    loadLevel();
    struct Case {
        int vibro;
        const char* why;
    };
    for (const Case& c : {Case{0, "switched off"}, Case{2, "only exactly 1 is on"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("vibro", c.vibro);
        VibroManager::Slight();
        VibroManager::Medium();
        VibroManager::Heavy();
        VibroManager::Success();
        VibroManager::Fail();
        EXPECT_TRUE(haptics->played.empty());
        // A refused call must not use up its limit. The flags stay true, so the Slight below plays
        // although no frame has passed to set them again.
        EXPECT_TRUE(VibroManager::enable1 && VibroManager::enable2 && VibroManager::enable3);
    }
    store.setInt("vibro", 1);
    VibroManager::Slight();
    EXPECT_EQ(haptics->played, std::vector<HapticPreset>{HapticPreset::lightImpact})
        << "on again: plays at once";
}

TEST_F(HapticTest, WithoutAManagerEachImpactPlaysOnceAndThenStaysSilent) {
    // No level loaded: no VibroManager re-arms the limits.
    for (int frame = 0; frame < 5; ++frame) {
        VibroManager::Slight();
        VibroManager::Medium();
        VibroManager::Success();
        frames(1);
    }
    // The first call clears the flag and nothing sets it again, so five frames give one pulse of
    // each impact kind, against five success patterns.
    EXPECT_EQ(played(HapticPreset::lightImpact), 1);
    EXPECT_EQ(played(HapticPreset::mediumImpact), 1);
    EXPECT_EQ(played(HapticPreset::success), 5) << "patterns have no limit";
}

} // namespace
} // namespace game::test
