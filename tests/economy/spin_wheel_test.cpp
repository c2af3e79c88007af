/*
 * Drives the prize wheel headlessly, frame by frame, and checks both what is on screen and what is
 * saved. WheelScene builds the panel and writes the starting money and due time to the store; a
 * test then taps a button or calls the spin directly, runs frames, and reads the store, the
 * button's fields and the labels. The spinning, coin spraying and ad request flags are static, so
 * they are shared by the scenes and outlive each one. Game time passes only as frames run, while
 * the wall clock that decides the cooldown moves only when a test moves it.
 */
#include "economy/coins_giver.h"
#include "economy/spin_button.h"
#include "platform/render/image.h"
#include "level/level_fixture.h"
#include "services/ad_shower.h"
#include "ui/button_impact.h"

#include "support/commit_points.h"

namespace game::test {
namespace {

// Small enough that this plus any wait used with it fits a 32-bit int, which the cast in the
// WheelScene constructor relies on.
constexpr int64_t kNow = 1700000000;

// The wheel panel: the spin and close buttons, a wheel with eight overlays and labels and its own
// coin giver aimed at a counter; the wall clock stands still at kNow.
struct WheelScene : LevelScene {
    SpinButton* spin = nullptr;
    SpinButton* close = nullptr;
    sm::SceneObject* panel = nullptr;
    sm::SceneObject* wheel = nullptr;
    sm::Text* timer = nullptr;
    sm::SceneObject* adIcon = nullptr;

    // nextSpinIn is in seconds from kNow: 0 means due now, a negative value overdue, a positive
    // one still waiting. Each scene starts with 10 coins, the baseline the prize checks subtract.
    explicit WheelScene(int64_t nextSpinIn = 0) : LevelScene(9, false) {
        engine->wallClock().setFixed(kNow);
        store.setInt("next_spin", static_cast<int>(kNow + nextSpinIn));
        store.setInt("money", 10);
        panel = engine->createObject("spinCanvas");
        scr->spinCanvas = panel;
        panel->transform().setLocalScale(sm::Vec3(0.01f));
        sm::SceneObject* counter = engine->createObject("Counter", &panel->transform());
        counter->transform().setLocalPosition(sm::Vec3(200, 560, 0));
        sm::SceneObject* coin = engine->createObject("coin");
        engine->makeTemplate(*coin);
        wheel = engine->createObject("Wheel", &panel->transform());
        auto* giver = wheel->addBehaviour<CoinsGiver>();
        giver->target = counter;
        giver->coinPrefab = coin;
        timer = engine->createObject("Timer", &panel->transform())->addBehaviour<sm::Text>();
        sm::SceneObject* button = engine->createObject("Spin", &panel->transform());
        button->addBehaviour<ButtonImpact>();
        adIcon = engine->createObject("AdIcon", &button->transform());
        spin = button->addBehaviour<SpinButton>();
        spin->timerText = timer;
        spin->adIcon = adIcon;
        spin->wheel = wheel;
        // Overlay k and label k are pushed together, so one sector number indexes sectors, texts
        // and kPrizes alike. The overlays start fully transparent, the state a finished spin has
        // to restore.
        for (int k = 0; k < 8; ++k) {
            sm::SceneObject* glow = engine->createObject("Glow", &wheel->transform());
            glow->addBehaviour<sm::Image>()->color = sm::Color{1, 1, 1, 0};
            spin->sectors.push_back(glow);
            spin->texts.push_back(engine->createObject("Prize", &wheel->transform())->addBehaviour<sm::Text>());
        }
        sm::SceneObject* no = engine->createObject("Close", &panel->transform());
        no->addBehaviour<ButtonImpact>();
        close = no->addBehaviour<SpinButton>();
        // The close button is the same behaviour with this flag set, and it is given no wheel,
        // timer or sectors.
        close->noThanks = true;
        // Tests read the timer and the ad icon straight after construction, so one frame has to
        // run first.
        engine->runFrame();
    }
    // Marks the press as completed directly instead of feeding pointer input, then runs the one
    // frame in which the button reacts. The object must carry a ButtonImpact.
    void tap(Behaviour* b) {
        b->object().getBehaviour<ButtonImpact>()->tap_completed = true;
        engine->runFrame();
    }
};

TEST(SpinWheel, TheSectorComesFromTheAngleByFortyFiveDegreeSlices) {
    // The expected values follow (angle + 22.5) / 45 rounded down, modulo 8: 67.5 gives 90 / 45 =
    // 2, while 337.5 gives 360 / 45 = 8, which wraps to 0.
    struct Case { float angle; int sector; const char* why; };
    for (const Case& c : {Case{0, 0, "the pointer's own sector"}, Case{22.4f, 0, "just before the first edge"},
                          Case{22.5f, 1, "the first edge belongs to sector 1"}, Case{67.4f, 1, ""},
                          Case{67.5f, 2, ""}, Case{180, 4, "opposite the pointer"}, Case{337.4f, 7, "the last slice"},
                          Case{337.5f, 0, "from 315 + 22.5 back to sector 0"}, Case{359.9f, 0, "just below a turn"}}) {
        SCOPED_TRACE(c.angle);
        SCOPED_TRACE(c.why);
        EXPECT_EQ(SpinButton::SectorOf(c.angle), c.sector);
    }
    EXPECT_EQ(SpinButton::kPrizes, (std::array<int, 8>{50, 150, 50, 100, 50, 150, 50, 100}));
}

TEST(SpinWheel, TheCooldownShowsItsCountdownUntilTheSpinIsDue) {
    struct Case { int64_t left; const char* text; bool ad; const char* why; };
    // The ad column serves for both the icon and the waiting flag. 3725 seconds is 3600 + 2 * 60 +
    // 5, hence 1:02:05, with the hour left unpadded.
    for (const Case& c : {Case{0, "FREE SPIN AVAILABLE!", false, "due at the very second"},
                          Case{-3600, "FREE SPIN AVAILABLE!", false, "overdue"},
                          Case{1, "NEXT SPIN IN: \n0:00:01", true, "one second to go"},
                          Case{3725, "NEXT SPIN IN: \n1:02:05", true, "minutes and seconds padded"},
                          Case{21600, "NEXT SPIN IN: \n6:00:00", true, "a full wait"}}) {
        SCOPED_TRACE(c.why);
        WheelScene s(c.left);
        EXPECT_EQ(s.timer->text, c.text);
        EXPECT_EQ(s.adIcon->activeSelf(), c.ad);
        EXPECT_EQ(s.spin->waiting, c.ad);
    }
    // The countdown runs out on its own as the clock moves.
    WheelScene s(2);
    // Frames alone never end the wait; the clock has to move, and the next frame then refreshes
    // the label.
    s.engine->wallClock().advance(2);
    s.engine->runFrame();
    EXPECT_EQ(s.timer->text, "FREE SPIN AVAILABLE!");
    EXPECT_FALSE(s.adIcon->activeSelf());
}

TEST(SpinWheel, AWaitingSpinAsksForTheAd) {
    WheelScene s(60);
    // The request is static and may still hold the value of an earlier test, so it is emptied to
    // prove that this tap set it.
    AdShower::rewarded_type.clear();
    s.tap(s.spin);
    EXPECT_EQ(AdShower::rewarded_type, "spin_again");
    EXPECT_FALSE(SpinButton::spinning);
}

TEST(SpinWheel, AFreeSpinPaysItsSectorAndStartsTheSixHourWait) {
    for (uint64_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        WheelScene s;
        // Seeded before the tap so that each run repeats. No sector is hard-coded: the expected
        // prize is worked out from the angle at which the wheel stops.
        s.engine->random().setSeed(seed);
        s.tap(s.spin);
        ASSERT_TRUE(SpinButton::spinning);
        // Taps while the wheel turns do nothing, on either button.
        s.tap(s.close);
        EXPECT_TRUE(s.panel->activeSelf());
        s.runSeconds(2);
        s.tap(s.spin);
        EXPECT_EQ(s.store.getInt("money"), 10) << "nothing is paid before the wheel stops";
        EXPECT_EQ(s.store.getInt("next_spin"), kNow);
        // The wheel stops within 4.8 s; the prize is saved at once, before its coins fly.
        int frames = 0;
        while (s.store.getInt("money") == 10 && frames++ < 240) s.engine->runFrame();
        // The loop above leaves on the very frame the money changes, so the checks up to the next
        // run see the coins still in flight. If nothing is ever paid it gives up after 240 frames,
        // and the money check fails.
        const int sector = SpinButton::SectorOf(s.spin->angle);
        EXPECT_EQ(s.spin->currentSector, sector);
        EXPECT_EQ(s.store.getInt("money"), 10 + SpinButton::kPrizes[static_cast<size_t>(sector)]);
        EXPECT_EQ(s.store.getInt("next_spin"), kNow + 21600);
        EXPECT_TRUE(CoinsGiver::SPRAYING);
        EXPECT_TRUE(SpinButton::spinning) << "the wheel waits for its coins";
        EXPECT_EQ(s.spin->texts[static_cast<size_t>(sector)]->color, (sm::Color{0, 1, 0, 1}));
        EXPECT_NEAR(glm::length(s.wheel->transform().localEulerAngles().z - s.spin->angle) , 0, 0.01f);
        s.runSeconds(4);
        EXPECT_FALSE(SpinButton::spinning) << "released by the landed coins";
        EXPECT_EQ(s.spin->texts[static_cast<size_t>(sector)]->color, (sm::Color{1, 1, 1, 1}));
        EXPECT_EQ(s.spin->sectors[static_cast<size_t>(sector)]->getBehaviour<sm::Image>()->color.a, 0);
        // Still the full six hours although seconds of frames have run, because the wall clock has
        // not moved.
        EXPECT_EQ(s.timer->text, "NEXT SPIN IN: \n6:00:00");
        // The next tap asks for the ad; the wheel's angle carries over into the next spin.
        s.tap(s.spin);
        EXPECT_EQ(AdShower::rewarded_type, "spin_again");
    }
}

TEST(SpinWheel, ASpinTurnsTheWheelByTheSumOfItsFallingSteps) {
    WheelScene s;
    // A start other than zero shows that the turn adds to the old angle instead of replacing it.
    s.spin->angle = 100;
    s.tap(s.spin);
    s.runSeconds(5);
    // steps in [360, 480): the turn is steps (steps + 1) / 80 degrees on top of where it stood.
    bool matched = false;
    for (int steps = 360; steps < 480; ++steps) {
        // This is the sum of k / 40 degrees for k from 1 to steps. With 360 steps it is 360 * 361
        // / 80 = 1624.5 degrees; added to 100 and reduced by whole turns, that leaves 284.5. The
        // drawn step count is not known here, so every possible one is tried.
        const float turn = static_cast<float>(steps * (steps + 1)) / 80;
        if (std::abs(std::fmod(100 + turn, 360.0f) - s.spin->angle) < 0.05f) matched = true;
    }
    EXPECT_TRUE(matched) << s.spin->angle;
    EXPECT_GE(s.spin->angle, 0);
    EXPECT_LT(s.spin->angle, 360);
}

// A kill at any moment of a spin leaves its prize and the next wait both saved or both not: never a
// paid prize with the free spin still due (which a relaunch would pay again).
TEST(SpinWheel, EveryStateAKillCanLeaveHasThePrizeAndTheWaitTogether) {
    for (const bool adSpin : {false, true}) {
        SCOPED_TRACE(adSpin ? "a spin paid with an ad" : "the free spin");
        // The ad case begins with an hour still to wait, so its before state differs from that of
        // the free spin.
        WheelScene s(adSpin ? 3600 : 0);
        CommitPoints commits(s.store);
        commits.start();
        if (adSpin) s.spin->StartSpin(); // as the watched "spin_again" ad does
        else s.tap(s.spin);
        // Long enough for the wheel to stop and its coins to land, so commits made after the
        // payment are checked too.
        s.runSeconds(8);
        commits.stop();
        // With fewer than two states, before and after would be the same one and the comparison
        // would prove nothing.
        ASSERT_GE(commits.count(), 2u) << "the spin was committed";

        // Other keys may change between commits without counting as a difference.
        const std::vector<std::string> keys = {"money", "next_spin"};
        const CommitPoints::State before = CommitPoints::only(commits.state(0), keys);
        const CommitPoints::State after = CommitPoints::only(commits.state(commits.count() - 1), keys);
        const int prize = CommitPoints::intAt(after, "money") - 10;
        EXPECT_TRUE(prize == 50 || prize == 100 || prize == 150) << prize;
        // The new wait counts from now in both cases; the hour left in the ad case is replaced,
        // not added.
        EXPECT_EQ(CommitPoints::intAt(after, "next_spin"), kNow + SpinButton::kCooldown);
        for (size_t k = 1; k < commits.count(); ++k) {
            const CommitPoints::State state = CommitPoints::only(commits.state(k), keys);
            // A state with money at 60 and next_spin still at kNow matches neither side and fails.
            EXPECT_TRUE(state == before || state == after)
                << "commit " << k << ": money " << CommitPoints::at(state, "money") << ", next spin "
                << CommitPoints::at(state, "next_spin");
        }
    }
}

// A spin an hour before the 32-bit seconds run out waits its six hours past them, and the wheel does
// not pay again meanwhile.
TEST(SpinWheel, TheWaitRunsOnPastTheYear2038) {
    // 3647 seconds before the 32-bit limit of 2147483647, so the wait ends 17953 seconds beyond
    // it.
    constexpr int64_t kLate = 2147480000;
    WheelScene s;
    s.engine->wallClock().setFixed(kLate);
    s.store.setInt64("next_spin", kLate);
    s.tap(s.spin);
    int frames = 0;
    while (s.store.getInt("money") == 10 && frames++ < 400) s.engine->runFrame();
    const int paid = s.store.getInt("money");
    ASSERT_GT(paid, 10);
    EXPECT_EQ(s.store.getInt64("next_spin"), kLate + 21600);
    ASSERT_TRUE(s.store.entry("next_spin"));
    // The stored text is compared as well, to show the full number was written and not a wrapped
    // or clamped one.
    EXPECT_EQ(s.store.entry("next_spin")->value, "2147501600");
    // Lets the coins land and release the wheel; a tap while it is still held would be ignored and
    // no ad requested.
    s.runSeconds(5);
    // The first moment lies before the 32-bit limit, the second beyond it and one second short of
    // the due time.
    for (int64_t later : {100, 21599}) {
        SCOPED_TRACE(later);
        s.engine->wallClock().setFixed(kLate + later);
        s.engine->runFrame();
        AdShower::rewarded_type.clear();
        s.tap(s.spin);
        EXPECT_EQ(AdShower::rewarded_type, "spin_again");
        EXPECT_FALSE(SpinButton::spinning);
        // Longer than a whole spin, so a payment started by the tap would show up in the money.
        s.runSeconds(5);
        EXPECT_EQ(s.store.getInt("money"), paid);
    }
}

TEST(SpinWheel, TheCloseButtonReturnsToDrawing) {
    // Closing has to work while the next spin is still a minute away; only a turning wheel blocks
    // it.
    WheelScene s(60);
    s.tap(s.close);
    EXPECT_FALSE(s.panel->activeSelf());
    EXPECT_TRUE(s.scr->draw_canvas->activeSelf());
}

} // namespace
} // namespace game::test
