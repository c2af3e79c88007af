/*
 * Tests when ads may appear, how the placements load and report, and what a rewarded ad pays.
 * EnterDraw decides on an interstitial from stored settings, the level, vip and a seconds timer;
 * showing goes through the local network, whose callbacks then restart the timer, ask for the next
 * ad or pay the reward. The timer, limit and reward type are static members of AdShower, so the
 * tests set the ones they depend on after building a scene. Game time moves only in runSeconds and
 * runFrame, which keeps a value set just before a call exact.
 */
#include "services_game/ad_fixture.h"

#include "economy/get_skin_button.h"
#include "economy/shop_slot.h"
#include "economy/spin_button.h"
#include "ui/feature_button.h"
#include "workshop/slot_unlock_listener.h"

#include <gtest/gtest.h>

#include <cmath>

namespace game::test {
namespace {

using sm::services::AdFormat;
using sm::services::AdSettings;

// Both readers match whole strings against a fixed list. Anything else falls back to 0 free levels
// or 20 seconds, so "after_6" gives 0, not 6, and a trailing blank is enough to miss.
TEST(AdPacing, RemoteValuesReadAsTheirNumbers) {
    struct Case { const char* firstAd; int freeLevels; const char* adLimit; int limit; const char* why; };
    for (const Case& c : {Case{"after_1", 1, "5_sec", 5, "smallest of each"},
                          Case{"after_5", 5, "45_sec", 45, "largest of each"},
                          Case{"after_3", 3, "30_sec", 30, "a middle one"},
                          Case{"", 0, "", 20, "missing keys"},
                          Case{"after_6", 0, "7_sec", 20, "values outside the lists"},
                          Case{"AFTER_2", 0, "50_sec", 20, "spelling counts; 50 is not offered"},
                          Case{"after_2 ", 0, "10", 20, "no trimming, no bare numbers"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(AdShower::firstFreeLevel(c.firstAd), c.freeLevels);
        EXPECT_EQ(AdShower::limitFor(c.adLimit), c.limit);
    }
}

// The level must be above the number of free levels and the timer must have reached the limit.
// With after_3 and 30_sec, level 4 at 30 s shows an ad, while level 3 at 100 s or level 4 at 29 s
// does not. A vip is refused whatever the other values are.
TEST(AdPacing, EnterDrawShowsAnInterstitialOnlyWhenEveryRuleAllows) {
    struct Case { const char* firstAd; const char* adLimit; int level; int vip; int timer; bool shown; const char* why; };
    for (const Case& c : {
             Case{"after_3", "30_sec", 4, 0, 30, true, "first paid level, interval just over"},
             Case{"after_3", "30_sec", 3, 0, 100, false, "level 3 is still free"},
             Case{"after_3", "30_sec", 4, 0, 29, false, "one second short of the interval"},
             Case{"", "", 1, 0, 20, true, "no remote values: from level 1, every 20 s"},
             Case{"", "", 1, 0, 19, false, "the constructor's 10 s never applies"},
             Case{"", "7_sec", 2, 0, 10, false, "an unknown interval is 20 s"},
             Case{"after_1", "5_sec", 9, 1, 500, false, "vip never sees interstitials"},
         }) {
        SCOPED_TRACE(c.why);
        AdScene scene;
        scene.runSeconds(1); // the first interstitial loads
        ASSERT_TRUE(scene.interstitialReady());
        scene.store.setString("first_ad", c.firstAd);
        scene.store.setString("ad_limit", c.adLimit);
        scene.store.setInt("level", c.level);
        scene.store.setInt("vip", c.vip);
        // Set after the loading second and directly before EnterDraw, with no frame in between, so
        // the timer cannot tick and 29 or 19 is tested exactly.
        AdShower::timer = c.timer;
        scene.reports.lines.clear();
        AdShower::EnterDraw();
        EXPECT_EQ(scene.ads->panel().showing, c.shown);
        // Holds for the refused rows as well: the limit is read from the store again even when a
        // free level or vip stops the ad.
        EXPECT_EQ(AdShower::limit, AdShower::limitFor(c.adLimit));
        // Only the show report is expected, because no frame has run since; the impression and
        // revenue reports come later.
        const std::vector<std::string> expected =
            c.shown ? std::vector<std::string>{"ad show interstitial max beforeDrawScreen"} : std::vector<std::string>{};
        EXPECT_EQ(scene.reports.lines, expected);
    }
}

TEST(AdPacing, NoInterstitialWithoutALoadedOne) {
    AdSettings s;
    s.fill = false;
    AdScene scene(s);
    scene.runSeconds(1);
    // Well over the default 20 s, so the missing ad is the reason for the refusal and not the
    // interval.
    AdShower::timer = 100;
    AdShower::EnterDraw();
    EXPECT_FALSE(scene.ads->panel().showing);
}

TEST(AdPacing, TheIntervalRestartsWhenTheAdClosesNotWhenItShows) {
    AdScene scene;
    scene.runSeconds(1);
    AdShower::timer = 25;
    AdShower::EnterDraw();
    ASSERT_TRUE(scene.ads->panel().showing);
    // Showing the ad must not reset the timer; the drop to 0 or 1 comes with the close below.
    EXPECT_GE(AdShower::timer, 25);
    scene.runSeconds(1); // the headless countdown ends and the ad closes itself
    EXPECT_FALSE(scene.ads->panel().showing);
    EXPECT_LE(AdShower::timer, 1);
    // The next interstitial is asked for at once and is there for the next return to drawing.
    scene.runSeconds(1);
    // The second ad is loaded, so the refusal that follows can only come from the timer, which has
    // counted a second or two of the 20.
    EXPECT_TRUE(scene.interstitialReady());
    AdShower::EnterDraw();
    EXPECT_FALSE(scene.ads->panel().showing) << "only seconds since the last ad";
}

TEST(AdPacing, TheTimerCountsWholeSeconds) {
    AdScene scene;
    // The start is read and not assumed, and one second of tolerance covers where within a second
    // the measurement begins.
    const int start = AdShower::timer;
    scene.runSeconds(10.0);
    EXPECT_NEAR(AdShower::timer - start, 10, 1);
}

TEST(AdPlacements, TheFirstInterstitialStartsTheRewardedAdAndTheBannerOnce) {
    AdScene scene;
    EXPECT_FALSE(AdShower::interLoaded);
    // Enough for two loads in a row: about half a second for the interstitial, then the same again
    // for the rewarded ad that its success requests.
    scene.runSeconds(2);
    EXPECT_TRUE(AdShower::interLoaded);
    EXPECT_TRUE(scene.rewardedReady());
    EXPECT_NE(scene.ads->banner(Ad_Ban::me->bannerAdUnitId), nullptr);
    // A later interstitial load starts nothing again.
    AdShower::timer = 100;
    AdShower::EnterDraw();
    scene.runSeconds(3);
    // The trailing blank limits the match to load requests, since a word such as "loaded" does not
    // contain it.
    EXPECT_EQ(scene.adLog("rewarded load ").size(), 1u) << "only the first interstitial starts the rewarded ads";
    EXPECT_EQ(scene.adLog("banner create " + Ad_Ban::me->bannerAdUnitId + " bottom").size(), 1u);
}

TEST(AdPlacements, WithoutAnInterstitialNoRewardedAdIsEverReady) {
    AdSettings s;
    s.fill = false;
    AdScene scene(s);
    // Long enough for four failed requests, at about 0, 2.5, 7 and 15.5 s, so the retries are
    // shown not to start the rewarded ad either.
    scene.runSeconds(30);
    EXPECT_FALSE(AdShower::interLoaded);
    EXPECT_TRUE(scene.adLog("rewarded load").empty());
    EXPECT_EQ(scene.ads->banner(Ad_Ban::me->bannerAdUnitId), nullptr);
    EXPECT_FALSE(AdShower::ShowRewarded("shop_bonus"));
    // The type is stored before readiness is checked, so a refused call still changes it. The last
    // test in this file shows what that means for an ad already on screen.
    EXPECT_EQ(AdShower::rewarded_type, "shop_bonus") << "kept even when no ad was ready";
}

// The delay is 2 to the power of the attempt, with the exponent held at 6: attempt 5 waits 32 s,
// attempts 6, 7 and 40 wait 64 s.
TEST(AdPlacements, FailedLoadsBackOffTwoToTheAttemptCappedAtSixtyFourSeconds) {
    struct Case { int attempt; double delay; };
    for (const Case& c : {Case{1, 2}, Case{2, 4}, Case{3, 8}, Case{4, 16}, Case{5, 32}, Case{6, 64}, Case{7, 64},
                          Case{40, 64}})
        EXPECT_EQ(retryDelay(c.attempt), c.delay) << "attempt " << c.attempt;

    // On the network: the gaps between the interstitial's load requests.
    AdSettings s;
    s.fill = false;
    AdScene scene(s);
    // The waits add up to 190 s, eight loads of half a second add 4 s, and one second is spare:
    // 195 s in total. The eighth request goes out at about 193.5 s.
    scene.runSeconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 8 * 0.5 + 1);
    // The unit id directly after "load " selects the requests; a failure is logged as "load
    // failed" followed by the id and does not match.
    const auto loads = scene.adLog("interstitial load " + Ad_Inter::me->adUnitId);
    // The loop below reads up to loads[7], so it needs eight entries.
    ASSERT_GE(loads.size(), 8u);
    const double expected[] = {2, 4, 8, 16, 32, 64, 64};
    for (int i = 0; i < 7; ++i) {
        // Each gap is the back-off plus the half second a load takes to fail.
        EXPECT_NEAR(loads[i + 1].first - loads[i].first, expected[i] + s.loadSeconds, 0.05) << "gap " << i;
    }
    EXPECT_EQ(scene.adLog("interstitial retry 6 in 64 s").size(), 1u);
    // The attempt number keeps rising after the delay has reached its cap.
    EXPECT_EQ(scene.adLog("interstitial retry 7 in 64 s").size(), 1u);
}

TEST(AdPlacements, ASuccessfulLoadStartsTheCountAgain) {
    AdSettings s;
    s.failFirstLoads = 3;
    AdScene scene(s);
    // Three failures end at 0.5, 3 and 7.5 s, and the fourth load succeeds at about 16 s; the last
    // second is spare.
    scene.runSeconds(0.5 + 2.5 + 4.5 + 8.5 + 1);
    EXPECT_TRUE(scene.interstitialReady());
    // Back to 0, so the next failure would wait 2 s again and not carry on from the third attempt.
    EXPECT_EQ(Ad_Inter::me->retryAttempt, 0);
}

TEST(AdPlacements, ShownAdsReportRevenueToMobileAnalyticsAndAttribution) {
    AdScene scene;
    scene.runSeconds(2);
    scene.reports.lines.clear();
    AdShower::timer = 100;
    AdShower::EnterDraw();
    // Long enough for the network's callbacks to arrive but too short for the ad to close and
    // request another. The order is fixed: the show report, the impression event, then the
    // attribution revenue.
    scene.runSeconds(0.1);
    const std::string unit = Ad_Inter::me->adUnitId;
    const std::vector<std::string> expected = {
        "ad show interstitial max beforeDrawScreen",
        "event ad_impression ad_platform=local ad_source=local ad_unit_name=" + unit +
            " ad_format=interstitial value=0.001 currency=USD",
        "revenue local local 0.001 USD ad_unit=" + unit + " ad_type=interstitial"};
    EXPECT_EQ(scene.reports.lines, expected);
}

TEST(AdPlacements, TheAppOpenPlacementReportsOnlyToAttribution) {
    AdScene scene;
    scene.runSeconds(2);
    // The scene does not start this placement, so it is started by hand and given time to load.
    Ad_AppOpen::me->InitializeInterstitialAds();
    scene.runSeconds(1);
    ASSERT_TRUE(scene.ads->isReady(AdFormat::appOpen, Ad_AppOpen::me->adUnitId));
    scene.reports.lines.clear();
    // Shown directly through the network and not through AdShower, so there is no "ad show" line.
    // The placement's own paid callback is left as the source of the single report.
    scene.ads->show(AdFormat::appOpen, Ad_AppOpen::me->adUnitId, "app_open");
    // Set while the ad is open, so a value of 0 or 1 afterwards can only come from the close.
    AdShower::timer = 50;
    scene.runSeconds(1);
    const std::vector<std::string> expected = {"revenue local local 0.001 USD ad_unit=" + Ad_AppOpen::me->adUnitId +
                                               " ad_type=app_open"};
    EXPECT_EQ(scene.reports.lines, expected);
    EXPECT_LE(AdShower::timer, 1) << "closing the app-open ad restarts the interval too";
}

TEST(AdPlacements, TheAlternativeStoreBuildUsesItsOwnUnits) {
    LevelScene scene(2, false);
    sm::SceneObject* o = scene.engine->createObject("Ads");
    // Authored values arrive before creation, as from content.
    auto inter = std::make_unique<Ad_Inter>();
    inter->amazon = true;
    inter->android = "regular";
    inter->amazonID = "amazon";
    // Kept before the move; the scene object owns the behaviour from attach onwards.
    Ad_Inter* p = inter.get();
    o->attach(std::move(inter), sm::BehaviourTypes::of<Ad_Inter>());
    // No frame has run, so the unit is chosen while attach creates the behaviour. Setting the flag
    // afterwards would come too late for that choice.
    EXPECT_EQ(p->adUnitId, "amazon");
}

TEST(Rewarded, WatchedToTheEndPaysTheTypeAskedFor) {
    AdScene scene;
    scene.runSeconds(2);
    const int money = scene.store.getInt("money");
    ASSERT_TRUE(AdShower::ShowRewarded("shop_bonus"));
    // The type asked for doubles as the placement name in the report.
    EXPECT_EQ(scene.reports.lines.back(), "ad show rewarded_video max shop_bonus");
    // The headless countdown ends within this second: the reward is paid, the ad closes and the
    // timer restarts. The load of the next ad needs the further second below.
    scene.runSeconds(1);
    EXPECT_EQ(scene.store.getInt("money"), money + 100);
    EXPECT_LE(AdShower::timer, 1);
    scene.runSeconds(1);
    EXPECT_TRUE(scene.rewardedReady()) << "the next one is loaded after the close";
}

TEST(Rewarded, ClosedBeforeTheEndPaysNothingButRestartsTheInterval) {
    AdSettings s;
    // Makes the network close the ad without sending the reward, as when a player leaves early.
    // The close callback still runs, which is why the timer restarts while the money stays the
    // same.
    s.closeWithoutReward = true;
    AdScene scene(s);
    scene.runSeconds(2);
    const int money = scene.store.getInt("money");
    AdShower::timer = 40;
    ASSERT_TRUE(AdShower::ShowRewarded("shop_bonus"));
    scene.runSeconds(1);
    EXPECT_FALSE(scene.ads->panel().showing);
    EXPECT_EQ(scene.store.getInt("money"), money);
    EXPECT_LE(AdShower::timer, 1);
    EXPECT_TRUE(scene.adLog("reward received").empty());
}

// Calls GiveReward directly, without showing an ad, so each row tests just the mapping from type
// to effect. The multipliers add to the money already held: multiply_x3 gives 50 + 3 * 30 = 140.
// An empty or unknown type must change nothing.
TEST(Rewarded, EachTypeGivesItsReward) {
    struct Case {
        const char* type;
        int money, level;      // the profile after the reward
        bool slotUnlock, duelOfferKept, restarted, spinning;
        int skin;              // the skin worn after it (0: unchanged)
        const char* why;
    };
    // Start: money 50, level 4, 30 coins collected, the duel offer pending, skin offer 7, shop skin 4.
    for (const Case& c : {Case{"shop_bonus", 150, 4, false, true, false, false, 0, "a hundred coins"},
                          Case{"workshop_bonus", 150, 4, false, true, false, false, 0, "a hundred coins"},
                          Case{"multiply_x2", 110, 4, false, true, false, false, 0, "twice the level's coins"},
                          Case{"multiply_x3", 140, 4, false, true, false, false, 0, "three times"},
                          Case{"multiply_x5", 200, 4, false, true, false, false, 0, "five times"},
                          Case{"skip_level", 50, 5, false, true, false, false, 0, "the next level"},
                          Case{"unlock_slot", 50, 4, true, true, false, false, 0, "the workshop slot opens"},
                          Case{"start_pvp", 50, 4, false, false, false, false, 0, "the duel starts; no second offer"},
                          Case{"try_again", 50, 4, false, true, true, false, 0, "the level again with the saved car"},
                          Case{"spin_again", 50, 4, false, true, false, true, 0, "one more spin of the wheel"},
                          Case{"unlock_skin", 50, 4, false, true, false, false, 7, "the offered skin, worn"},
                          Case{"unlock_skin_shop", 50, 4, false, true, false, false, 4, "the shop's skin, worn"},
                          Case{"", 50, 4, false, true, false, false, 0, "nothing asked, nothing paid"},
                          Case{"multiply_x4", 50, 4, false, true, false, false, 0, "not a type"}}) {
        SCOPED_TRACE(c.why);
        AdScene scene({}, 4);
        scene.store.setInt("money", 50);
        // Starts from 0, so a row without a skin reward reads back 0 as "unchanged".
        scene.store.setInt("skin_item_current", 0);
        scene.scr->coins_collected = 30;
        FeatureButton::callOffer = true;
        SlotUnlockListener::unlock = false;
        SpinButton::spinning = false;
        // The offered skin and the shop's skin get different ids, 7 and 4, so a reward that reads
        // the wrong one is noticed.
        GetSkinButton::SKIN_ID = 7;
        ShopSlot::UNLOCK_ID = 4;
        SpinButton* wheel = scene.engine->createObject("Spin")->addBehaviour<SpinButton>();
        // The spin reward works on this static pointer, so a wheel has to exist before GiveReward
        // is called.
        SpinButton::me = wheel;
        AdShower::rewarded_type = c.type;
        AdShower::GiveReward();
        EXPECT_EQ(scene.store.getInt("money"), c.money);
        EXPECT_EQ(scene.store.getInt("level"), c.level);
        EXPECT_EQ(SlotUnlockListener::unlock, c.slotUnlock);
        EXPECT_EQ(FeatureButton::callOffer, c.duelOfferKept);
        // Unlike the other static flags, this one is not reset in the loop, so the row after
        // "try_again" also depends on it being false again by then.
        EXPECT_EQ(CAMERA_OBJECT::restarted, c.restarted);
        EXPECT_EQ(SpinButton::spinning, c.spinning);
        EXPECT_EQ(scene.store.getInt("skin_item_current"), c.skin);
        if (c.skin != 0) {
            // The skin must be marked as owned as well as worn.
            EXPECT_EQ(scene.store.getInt("skin_item_" + std::to_string(c.skin)), 1);
        }
        // These are statics that outlive the scene, so they are put back for the tests that
        // follow.
        SlotUnlockListener::unlock = false;
        FeatureButton::callOffer = false;
        SpinButton::spinning = false;
        // The wheel belongs to this iteration's scene and goes away with it, so the pointer must
        // not be left behind.
        SpinButton::me = nullptr;
    }
}

TEST(Rewarded, ALateRewardIsPaidByTheTypeStoredWhenItArrives) {
    AdScene scene;
    scene.runSeconds(2);
    const int money = scene.store.getInt("money");
    scene.scr->coins_collected = 10;
    ASSERT_TRUE(AdShower::ShowRewarded("multiply_x3"));
    // Refused because an ad is already open, but the stored type has changed to "shop_bonus" by
    // then.
    EXPECT_FALSE(AdShower::ShowRewarded("shop_bonus")) << "the one ad is showing";
    scene.runSeconds(1);
    // The type is read when the reward arrives, so the pay is the shop's 100 and not 3 * 10 = 30
    // for the type the ad was opened with.
    EXPECT_EQ(scene.store.getInt("money"), money + 100);
}

} // namespace
} // namespace game::test
