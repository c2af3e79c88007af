/*
 * Tests how LevelManager chooses the next scene and what it stores on the way: the history of
 * recent levels, tool unlocks, duel scenes, enemies and attempts. A test sets the progress keys in
 * the store, calls a load method and reads the keys back, with previous_level_1 as the newest
 * entry. The last test boots the real content instead, to check that the level scene waits for the
 * splash.
 */
#include "boot_fixture.h"

#include "level/camera_object.h"
#include "services/ga_event_spammer.h"

#include "boot/loading_script.h"

namespace game::test {
namespace {

using sm::PrefsStore;

// A level loader with 30 authored levels on a bare engine; loads at once are recorded, not built.
struct LevelManagerTest : ::testing::Test {
    PrefsStore store;
    std::unique_ptr<Launch> launch;
    // Belongs to the engine inside launch, so it is valid for as long as launch is.
    LevelManager* lm = nullptr;
    LevelManagerTest() {
        EXPECT_TRUE(store.open(":memory:").ok);
        launch = std::make_unique<Launch>(store);
        lm = launch->engine->createObject("levels")->addBehaviour<LevelManager>();
        lm->level_number = 30;
        lm->pvp_level_number = 4;
        // Three names, so a drawn name_id must be 0, 1 or 2. Flags stay empty, which tests the
        // draw from an empty list.
        lm->names = {"a", "b", "c"};
    }
    int history(int i) { return store.getInt("previous_level_" + std::to_string(i)); }
};

TEST_F(LevelManagerTest, InOrderLevelsAndUnlocksFollowTheProgressCounter) {
    struct Case { int level; int tool2Before; int expectScene; int expectTool2; const char* why; };
    for (const Case& c : {Case{1, 0, 1, 0, "level 1 unlocks nothing"},
                          Case{3, 0, 3, 1, "level 3 unlocks the firework kind"},
                          Case{3, 4, 3, 4, "an unlocked kind is never lowered"},
                          Case{2, 0, 2, 0, "not before level 3"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("level", c.level);
        // The rows share one store, so the tools are set again for each. The row that starts at 4
        // shows that an unlock raises a locked 0 to 1 and does not write 1 over a higher value.
        store.setInt("tool_2", c.tool2Before);
        store.setInt("tool_3", 0);
        lm->LoadLevel(false);
        EXPECT_EQ(history(1), c.expectScene);
        EXPECT_EQ(store.getInt("tool_2"), c.expectTool2);
        // Level 3 is below the next threshold, so the third tool must stay locked.
        EXPECT_EQ(store.getInt("tool_3"), 0);
    }
}

TEST_F(LevelManagerTest, UnlockThresholds) {
    struct Case { int level; int t2, t3, t4, t5; };
    // The tools unlock at levels 3, 6, 9 and 12. Level 5 opens the first of these only, and level
    // 40, past the 30 authored scenes, still counts as progress.
    for (const Case& c : {Case{5, 1, 0, 0, 0}, Case{6, 1, 1, 0, 0}, Case{9, 1, 1, 1, 0}, Case{12, 1, 1, 1, 1},
                          Case{40, 1, 1, 1, 1}}) {
        SCOPED_TRACE(c.level);
        for (int k = 2; k <= 5; ++k) store.setInt("tool_" + std::to_string(k), 0);
        store.setInt("level", c.level);
        lm->LoadLevel(false);
        EXPECT_EQ(store.getInt("tool_2"), c.t2);
        EXPECT_EQ(store.getInt("tool_3"), c.t3);
        EXPECT_EQ(store.getInt("tool_4"), c.t4);
        EXPECT_EQ(store.getInt("tool_5"), c.t5);
    }
}

TEST_F(LevelManagerTest, SequentialPlayLeavesTheLastTenInTheHistory) {
    for (int level = 1; level <= 30; ++level) {
        store.setInt("level", level);
        lm->LoadLevel(false);
    }
    // After level 30, slot 1 holds 30 and slot 10 holds 21.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(history(i), 31 - i) << "previous_level_" << i;
    // The first random level is drawn from 1-20.
    store.setInt("level", 31);
    for (int round = 0; round < 200; ++round) {
        std::vector<int> before;
        // Copied before the load, because the load shifts the slots and puts the new level into
        // slot 1.
        for (int i = 1; i <= 10; ++i) before.push_back(history(i));
        lm->LoadLevel(false);
        const int drawn = history(1);
        ASSERT_GE(drawn, 1);
        ASSERT_LE(drawn, 30);
        // Ten of the 30 levels are barred, so there are always 20 to draw from. Repeating the draw
        // 200 times makes a missed exclusion very likely to show.
        for (int h : before) ASSERT_NE(drawn, h) << "round " << round << ": drawn from the last ten";
        // Slot i takes what slot i - 1 held. before starts at index 0, hence i - 2.
        for (int i = 2; i <= 10; ++i) ASSERT_EQ(history(i), before[static_cast<size_t>(i - 2)]) << "history shifts";
    }
}

TEST_F(LevelManagerTest, DuelSceneFormula) {
    struct Case { int n, pvpScenes, k; const char* why; };
    // Past the last scene the duels go round without the first one. For n of 2 or more the rows
    // fit 2 + (n - 2) % (scenes - 1): duel 5 with 4 scenes gives 2 + 3 % 3 = 2.
    for (const Case& c : {Case{1, 4, 1, "the first duel scene is played once"}, Case{0, 4, 1, "below 2 counts as 1"},
                          Case{2, 4, 2, "second"}, Case{4, 4, 4, "fourth"}, Case{5, 4, 2, "wraps to the second"},
                          Case{6, 5, 2, "five scenes: duel 6 is the second again"}, Case{5, 5, 5, "duel 5 the fifth"},
                          Case{3, 2, 2, "two scenes: the second repeats"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(LevelManager::pvpSceneOffset(c.n, c.pvpScenes), c.k);
    }
}

TEST_F(LevelManagerTest, NewEnemyDrawsInRangeAndCounts) {
    store.setInt("levelPVPattempt", 4);
    for (int i = 0; i < 100; ++i) {
        lm->ChangeEnemy();
        ASSERT_GE(store.getInt("name_id"), 0);
        ASSERT_LT(store.getInt("name_id"), 3);
        ASSERT_EQ(store.getInt("flag_id"), 0) << "no flags authored";
        ASSERT_GE(store.getInt("enemy_skin"), 0);
        ASSERT_LE(store.getInt("enemy_skin"), 8);
    }
    // One attempt per call: 4 + 100 = 104.
    EXPECT_EQ(store.getInt("levelPVPattempt"), 104);
}

TEST_F(LevelManagerTest, RestartKeepsDuelFlagAndAttemptsLoadLevelClearsThem) {
    // The failed attempt reaches the event log through analytics, so this object has to exist
    // before the restart.
    launch->engine->createObject("analytics")->addBehaviour<GA_EventSpammer>();
    store.setInt("levelPVP", 1);
    lm->LoadPVP();
    // Set by hand to a value other than 0, so a restart that cleared it would be noticed.
    LevelManager::attempts = 2;
    lm->Restart();
    EXPECT_TRUE(LevelManager::PVP);
    EXPECT_EQ(LevelManager::attempts, 2);
    EXPECT_TRUE(CAMERA_OBJECT::restarted) << "the next level scene rebuilds the saved vehicle";
    int fails = 0;
    for (const auto& e : sm::EventLog::instance().events())
        fails += e.text.find("progression fail int PVP 1") != std::string::npos;
    EXPECT_EQ(fails, 1) << "the restart counts as a failed attempt";
    // The flag is static and would carry over into later tests.
    CAMERA_OBJECT::restarted = false;
    store.setInt("level", 1);
    lm->LoadLevel(false);
    EXPECT_FALSE(LevelManager::PVP);
    EXPECT_EQ(LevelManager::attempts, 0);
}

TEST_F(LevelManagerTest, DuelLoadsDoNotTouchTheHistory) {
    store.setInt("level", 4);
    lm->LoadLevel(false);
    lm->LoadPVP();
    lm->Restart();
    // Slot 1 keeps level 4 and slot 2 stays at 0; a duel load that was recorded would have pushed
    // the 4 down.
    EXPECT_EQ(history(1), 4);
    EXPECT_EQ(history(2), 0);
}

TEST(LevelGate, ActivationWaitsForTheSplashEvenWhenTheSceneIsLoaded) {
    PrefsStore store;
    ASSERT_TRUE(store.open(":memory:").ok);
    Launch launch(store);
    launch.boot();
    // Hold the splash back: the flag is only set by its last step.
    auto* boot = launch.engine->findBehaviour<LoadingScript>();
    ASSERT_NE(boot, nullptr);
    launch.engine->runFrame(); // the splash starts on the first frame
    // Stopping the routines keeps the last splash step from running, so GAME_LOADED stays false.
    // This works only after the frame above, since there is nothing to stop before the splash has
    // started.
    boot->stopAllRoutines();
    // Ten seconds, about five times the length of the splash, so loading time cannot explain a
    // scene that is still waiting.
    launch.engine->runFrames(600);
    EXPECT_EQ(launch.engine->scenes().activeIndex(), 0) << "no activation without the splash's half of the gate";
    // Supplies the missing condition by hand. Activation within three frames shows that the scene
    // was waiting for this flag alone.
    LevelManager::me->GAME_LOADED = true;
    launch.engine->runFrames(3);
    EXPECT_EQ(launch.engine->scenes().activeIndex(), 1);
}

} // namespace
} // namespace game::test
