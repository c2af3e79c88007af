/*
 * Boots the real content on an in-memory profile and checks what a launch leaves behind: default
 * keys, remote configuration, the splash, the music and the move to the level scene. A test makes
 * a Launch over the fixture's store, calls boot() and then runs frames, 60 to the second. The
 * store outlives the launches, so a second one on the same profile behaves like a restart of the
 * game.
 */
#include "boot_fixture.h"

#include "boot/loading_script.h"
#include "boot/music_player.h"
#include "boot/profile_defaults.h"
#include "platform/render/image.h"

namespace game::test {
namespace {

using sm::PrefsStore;

struct BootTest : ::testing::Test {
    PrefsStore store;
    // Uses EXPECT because gtest's ASSERT macros return from the function and cannot be used in a
    // constructor.
    BootTest() { EXPECT_TRUE(store.open(":memory:").ok); }
};

TEST_F(BootTest, FirstLaunchWritesEveryBootDefaultBeforeTheLevelScene) {
    Launch launch(store);
    ASSERT_TRUE(launch.boot());
    // The defaults are written during the loading scene's creation step.
    struct Case { const char* key; int value; };
    for (const Case& c : {Case{"level", 1}, Case{"levelPVP", 1}, Case{"levelPVPattempt", 0}, Case{"money", 0},
                          Case{"cups", 0}, Case{"ranking_place", 5162}, Case{"vip", 0}, Case{"hat", 0},
                          Case{"sound", 1}, Case{"vibro", 1}, Case{"tool_1", 1}, Case{"tool_2", 0}, Case{"tool_5", 0},
                          Case{"tool_1_Available", 13}, Case{"tool_4_Available", 15}, Case{"shop_item_0", 1},
                          Case{"shop_item_current", 0}, Case{"skin_item_6", 1}, Case{"skin_item_0", 0},
                          Case{"skin_item_8", 0}, Case{"skin_item_current", 6}, Case{"slot_level_15", 1},
                          Case{"next_spin", 1'800'000'000}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(store.hasKey(c.key));
        // The fallback -99 is none of the expected values, so a key that cannot be read as an
        // integer does not pass as a default of 0.
        EXPECT_EQ(store.getInt(c.key, -99), c.value);
    }
    EXPECT_FLOAT_EQ(store.getFloat("punch_1"), 4.0f);
    EXPECT_FLOAT_EQ(store.getFloat("punch_10"), 4.0f);
    EXPECT_EQ(store.getString("slot_name_0"), "wheel");
    EXPECT_EQ(store.getString("slot_name_1"), "wheel");
    EXPECT_EQ(store.getString("slot_name_3"), "none");
    EXPECT_EQ(store.getString("slot_name_4"), "locked");
    EXPECT_FALSE(store.hasKey("shop_item_1")) << "colours 1-8 have no default";
    EXPECT_FALSE(store.hasKey("first_ad")) << "filled only by remote configuration";
}

TEST_F(BootTest, SecondLaunchChangesNoKeyAndKeepsProgress) {
    {
        Launch first(store);
        // The inner scope ends the first launch before the second is made, since both install
        // themselves as current.
        first.boot();
    }
    // Level 7 differs from the default of 1, so a default written again would show.
    store.setInt("level", 7);
    const auto before = store.all();
    {
        Launch second(store, {}, 1'800'009'999); // later wall clock: "next_spin" must stay
        second.boot();
    }
    auto after = store.all();
    // The second launch's level loader records the scene it loads; everything else is untouched.
    // and the analytics count the attempts at it.
    auto notBoot = [](const PrefsStore::Entry& e) {
        // rfind with position 0 matches only at the start of the key, so it works as a prefix
        // test.
        return e.key.rfind("previous_level_", 0) == 0 || e.key.rfind("int level ", 0) == 0;
    };
    std::erase_if(after, notBoot);
    auto expected = before;
    std::erase_if(expected, notBoot);
    // Stops on a size difference, because the loop below reads both lists by the same index.
    ASSERT_EQ(after.size(), expected.size());
    for (size_t i = 0; i < after.size(); ++i) {
        SCOPED_TRACE(after[i].key);
        EXPECT_EQ(after[i].value, expected[i].value);
    }
    EXPECT_EQ(store.getInt("level"), 7);
}

TEST_F(BootTest, RemoteConfigurationIsStoredOnceForTheLifeOfTheProfile) {
    // No Launch here, so the test sets the current store itself and clears it at the end, before
    // the fixture destroys it.
    PrefsStore::setCurrent(&store);
    // The callback answers by name: one value for "first_ad", another for the rest. The second
    // call offers different values, and the first ones must survive.
    ProfileDefaults::FillRemoteConfig([](const std::string& n) { return n == "first_ad" ? "after_2" : "15_sec"; });
    ProfileDefaults::FillRemoteConfig([](const std::string& n) { return n == "first_ad" ? "after_5" : "45_sec"; });
    EXPECT_EQ(store.getString("first_ad"), "after_2");
    EXPECT_EQ(store.getString("ad_limit"), "15_sec");
    PrefsStore::setCurrent(nullptr);
}

TEST_F(BootTest, RemoteConfigurationArrivesLaterThroughTheService) {
    const std::string path = ::testing::TempDir() + "/remote.json";
    {
        // The file has to exist before the Launch, which hands the path to the services.
        std::FILE* f = std::fopen(path.c_str(), "w");
        std::fputs(R"({"first_ad": "after_3", "ad_limit": "20_sec"})", f);
        std::fclose(f);
    }
    sm::services::ServiceConfig config;
    config.remoteConfigPath = path;
    Launch launch(store, config);
    launch.boot();
    EXPECT_FALSE(store.hasKey("first_ad")) << "not before the service delivers";
    // One second of frames gives the service time to deliver.
    launch.engine->runFrames(60);
    EXPECT_EQ(store.getString("first_ad"), "after_3");
    EXPECT_EQ(store.getString("ad_limit"), "20_sec");
}

TEST_F(BootTest, LevelSceneIsActivatedOnlyAfterTheSplash) {
    Launch launch(store);
    launch.boot();
    // Five seconds of frames, well past the end of the splash at about 2 s, so a late activation
    // is recorded too and fails on the upper bound.
    launch.engine->runFrames(300);
    const double t = Launch::activationTime(1);
    ASSERT_GE(t, 0) << "level scene 1 was activated";
    EXPECT_GE(t, 1.99);
    EXPECT_LT(t, 2.1) << "and not much later: the load was done long before";
    EXPECT_EQ(launch.engine->scenes().activeIndex(), 1);
    ASSERT_TRUE(LevelManager::me) << "the level loader survives the scene change";
    EXPECT_TRUE(sm::EventLog::instance().contains("ad revenue started"));
}

TEST_F(BootTest, MusicStartsWithTheLevelSceneOnlyWhenSoundIsOn) {
    struct Case { int sound; bool playing; };
    for (const Case& c : {Case{1, true}, Case{0, false}}) {
        SCOPED_TRACE(c.sound);
        // Set before the launch; boot fills in missing defaults only, so a stored 0 stays 0.
        store.setInt("sound", c.sound);
        Launch launch(store);
        launch.boot();
        // Frames 0 to 118 end at 118/60 = 1.97 s, just before the level scene. The ten frames
        // after them end at 2.13 s, just past it.
        launch.engine->runFrames(119);
        ASSERT_TRUE(MusicPlayer::me);
        EXPECT_FALSE(MusicPlayer::me->isPlaying()) << "not during the splash";
        launch.engine->runFrames(10);
        EXPECT_EQ(MusicPlayer::me->isPlaying(), c.playing);
    }
}

TEST_F(BootTest, SplashLightsOneStarPerStepAndFadesOut) {
    Launch launch(store);
    launch.boot();
    LoadingScript* boot = LoadingScript::me.get();
    ASSERT_NE(boot, nullptr);
    // Put every star just right of the rocket's first step, so all are passed at step 1.
    std::vector<sm::Image*> stars;
    for (auto& s : boot->stars) {
        // Step 0 puts the rocket at -450, left of the stars at -445, and step 1 takes it past
        // them. With the five stars in one place, the count of lit stars shows how many steps have
        // run.
        s->transform().setLocalPosition(sm::Vec3(-445, 0, 0));
        stars.push_back(s->getBehaviour<sm::Image>());
    }
    ASSERT_EQ(stars.size(), 5u);
    auto lit = [&] {
        int n = 0;
        // The comparison gives 0 or 1, so the sum counts the stars with exactly the lit colour.
        for (auto* s : stars) n += s->color == sm::Color{1, 0.9f, 0, 1};
        return n;
    };
    // Step i runs at the first frame at or past i x 0.01 s; step 1 is at frame 1.
    launch.engine->runFrame(); // frame 0: steps 0 (the rocket at -450: nothing passed)
    EXPECT_EQ(lit(), 0);
    launch.engine->runFrame(); // frame 1 (t = 1/60): steps 1
    EXPECT_EQ(lit(), 1) << "only the first remaining star is tested per step";
    launch.engine->runFrame(); // frame 2 (t = 2/60): steps 2 and 3
    EXPECT_EQ(lit(), 3) << "several passed stars light on consecutive steps, one each";
    // At 3/60 and 4/60 s steps 4 and 5 have come due, which lights the last two stars.
    launch.engine->runFrames(2);
    EXPECT_EQ(lit(), 5);

    sm::Image* bg = boot->fadeImages.front().get();
    ASSERT_NE(bg, nullptr);
    while (launch.engine->scenes().activeIndex() == 0 && sm::Time::time() < 1.5f) launch.engine->runFrame();
    EXPECT_FLOAT_EQ(bg->color.a, 1.0f) << "no fade before step 150";
    while (sm::Time::time() < 1.51f) launch.engine->runFrame();
    // Step 150 is due at 1.5 s and takes off 0.02. At that rate the fade needs 50 steps and ends
    // with step 199 at 1.99 s, which agrees with the activation time tested above.
    EXPECT_NEAR(bg->color.a, 0.98f, 1e-5) << "step 150";
    while (launch.engine->scenes().activeIndex() == 0 && !LevelManager::me->GAME_LOADED) launch.engine->runFrame();
    // The loop above stops as soon as GAME_LOADED is set, so the image is read before the scene
    // change can destroy it.
    EXPECT_FLOAT_EQ(bg->color.a, 0.0f) << "the last step leaves it invisible";
}

TEST_F(BootTest, BootGoesOnWhenEveryServiceFailsToStart) {
    sm::services::ServiceConfig config;
    config.failToStart = {"ads", "analytics", "attribution", "mobile_analytics"};
    Launch launch(store, config);
    launch.boot();
    // 200 frames are 3.3 s, enough for the splash and the scene change.
    launch.engine->runFrames(200);
    EXPECT_EQ(launch.engine->scenes().activeIndex(), 1);
    EXPECT_EQ(store.getInt("level"), 1);
}

} // namespace
} // namespace game::test
