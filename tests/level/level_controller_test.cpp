/*
 * Checks how a level ends: by victory or failure, with the panels and coins that follow, and by
 * the watchdog that judges a car which is stuck or upside down. A test builds a LevelScene, sets
 * the static vehicle and level state, calls the controller or runs frames, then reads panels and
 * state back. Vehicle::STATUS decides whether an ending still counts: Victory or Fail moves it off
 * "play", after which the other one is refused.
 */
#include "level_fixture.h"

#include "ui/settings_button.h"

namespace game::test {
namespace {

// The coins paid are coins x (50 + level) / 50 in whole numbers: 7 x 51 / 50 gives 7, 7 x 100 / 50
// gives 14 and 10 x 75 / 50 gives 15.
TEST(LevelController, WinPanelComesOnTheSixthWatchdogTickAndPaysScaledCoins) {
    struct Case { int coins, level, paid; const char* why; };
    for (const Case& c : {Case{7, 1, 7, "7 x 51 / 50 truncates"}, Case{7, 50, 14, "doubles at 50"},
                          Case{10, 25, 15, "half again at 25"}}) {
        SCOPED_TRACE(c.why);
        LevelScene s(c.level);
        Vehicle::STATUS = "play";
        s.scr->coins_collected = c.coins;
        const double won = sm::Time::timeAsDouble();
        s.scr->Victory();
        EXPECT_EQ(Vehicle::STATUS, "win");
        double shownAt = -1;
        for (int i = 0; i < 60 && shownAt < 0; ++i) {
            s.engine->runFrame();
            if (s.scr->win_UI_canvas->activeSelf()) shownAt = sm::Time::timeAsDouble();
        }
        ASSERT_GT(shownAt, 0);
        // Ticks come every 0.1 s and the victory can fall anywhere between two of them. The sixth
        // tick is therefore 0.5 s away if the first follows at once and 0.6 s at most, plus one
        // frame because time moves in steps.
        EXPECT_GE(shownAt - won, 0.5 - 1e-6);
        EXPECT_LE(shownAt - won, 0.6 + 1.0 / 60);
        EXPECT_EQ(s.scr->coins_collected, c.paid);
        EXPECT_EQ(s.store.getInt("level"), c.level + 1) << "progress saved at once";
    }
}

TEST(LevelController, VictoryAndFailAreOneShot) {
    {
        LevelScene s;
        Vehicle::STATUS = "play";
        s.scr->Fail(1);
        EXPECT_EQ(Vehicle::STATUS, "fail");
        // Not 0 beforehand, so that the reset by the refused Victory can be seen.
        s.scr->count_step = 3;
        s.scr->Victory();
        EXPECT_EQ(Vehicle::STATUS, "fail") << "victory after a failure does nothing";
        EXPECT_EQ(s.scr->count_step, 0) << "but resets the win count";
        s.runSeconds(1.1);
        EXPECT_TRUE(s.scr->lose_UI_canvas->activeSelf()) << "lose panel a second after Fail(1)";
    }
    LevelScene w;
    Vehicle::STATUS = "play";
    w.scr->Victory();
    w.scr->Fail(0);
    EXPECT_EQ(Vehicle::STATUS, "win") << "a failure after the victory does nothing";
}

// attemptsBefore counts the failures before this one: 2 makes it the third and brings the skip
// panel, while 1 still gives the plain one. A duel shows its own panel even with 4 failures behind
// it.
TEST(LevelController, ThirdFailureShowsTheSkipPanelAndDuelsTheirOwn) {
    struct Case { int attemptsBefore; bool pvp; const char* panel; };
    for (const Case& c : {Case{0, false, "lose"}, Case{1, false, "lose"}, Case{2, false, "skip"}, Case{5, false, "skip"},
                          Case{4, true, "losePVP"}}) {
        SCOPED_TRACE(c.panel);
        LevelScene s;
        LevelManager::attempts = c.attemptsBefore;
        LevelManager::PVP = c.pvp;
        s.scr->ShowLoseCanvas();
        EXPECT_TRUE(s.engine->find(c.panel) != nullptr) << "the panel is shown";
        LevelManager::PVP = false;
    }
}

TEST(LevelController, WatchdogLosesAnUpsideDownCarOnceAndHintsAnUprightOne) {
    for (bool upsideDown : {true, false}) {
        SCOPED_TRACE(upsideDown ? "upside down" : "upright");
        LevelScene s(1); // level 1 goes straight to drawing: no preview to wait for
        Vehicle::STATUS = "play";
        if (upsideDown) s.car->transform().setEulerAngles(sm::Vec3(0, 0, 180));
        s.runSeconds(5);
        EXPECT_FALSE(s.scr->lose_UI_canvas->activeSelf()) << "never before a gadget was switched on";
        // Until this flag is set the car is not judged, so the five still seconds above do not
        // count against the upright car. Together with the 6.7 s below they would pass the ten
        // seconds that lose a level.
        s.scr->game_ever_started = true;
        s.runSeconds(3.2);
        EXPECT_EQ(s.scr->lose_UI_canvas->activeSelf(), upsideDown);
        EXPECT_EQ(LevelManager::attempts, upsideDown ? 1 : 0);
        EXPECT_EQ(Vehicle::STATUS, "play") << "the upside-down loss does not call Fail";
        s.runSeconds(3.5);
        EXPECT_EQ(LevelManager::attempts, upsideDown ? 1 : 0) << "tested once per still period";
        if (!upsideDown) {
            EXPECT_TRUE(Settings_button::rolling);
            s.car->transform().translate(sm::Vec3(1, 0, 0), true);
            s.runSeconds(0.2);
            EXPECT_FALSE(Settings_button::rolling) << "the hint stops as soon as it moves";
        }
    }
}

// A car that does not get anywhere, still or rocking on an edge, has the restart button spinning and
// the finger pointing at it within two seconds; ten seconds without getting anywhere lose the level.
// A car that keeps going, however slowly, is left alone.
TEST(LevelController, ACarThatDoesNotMoveOnIsHintedAndInTheEndGivenUp) {
    // step is the distance moved every 0.1 s, so 0.04 makes 0.4 a second. With rock every second
    // step goes back, +0.3 and then -0.3: the car moves but gets nowhere.
    struct Case { float step; bool rock; bool hinted, lost; const char* why; };
    for (const Case& c : {Case{0, false, true, true, "stands still"},
                          Case{0.3f, true, true, true, "rocks back and forth on an edge"},
                          Case{0.04f, false, false, false, "crawls on at 0.4 a second"},
                          Case{1, false, false, false, "drives"}}) {
        SCOPED_TRACE(c.why);
        LevelScene s(1);
        sm::SceneObject* finger = s.engine->createObject("finger");
        finger->setActive(false);
        s.scr->stuckFinger = finger;
        Vehicle::STATUS = "play";
        s.scr->game_ever_started = true;
        bool hinted = false;
        double hintedAt = -1;
        const double from = sm::Time::timeAsDouble();
        int frame = 0;
        // The frame counter is shared by the calls, so the rhythm of the moves and the rocking
        // direction carry on from one drive to the next. hintedAt keeps only the first moment the
        // button spins.
        auto drive = [&](double seconds) {
            for (int i = 0; i < static_cast<int>(seconds * 60); ++i, ++frame) {
                // The watchdog looks every 0.1 s: move once per six frames.
                if (frame % 6 == 0)
                    s.car->transform().translate(sm::Vec3(c.rock && (frame / 6) % 2 ? -c.step : c.step, 0, 0), true);
                s.engine->runFrame();
                if (Settings_button::rolling && !hinted) hinted = true, hintedAt = sm::Time::timeAsDouble() - from;
            }
        };
        drive(2.2);
        EXPECT_EQ(hinted, c.hinted);
        EXPECT_EQ(finger->activeSelf(), c.hinted) << "the finger points at the restart button";
        if (c.hinted) {
            EXPECT_LE(hintedAt, 2.05);
        }
        // 2.2 s and 8.2 s make about 10.4 s, just past the ten after which the car is given up.
        drive(8.2);
        EXPECT_EQ(s.scr->lose_UI_canvas->activeSelf(), c.lost);
        EXPECT_EQ(Vehicle::STATUS, c.lost ? "fail" : "play");
        EXPECT_FALSE(finger->activeSelf() && c.lost) << "the finger goes with the loss";
        drive(3);
        EXPECT_EQ(LevelManager::attempts, c.lost ? 1 : 0) << "given up once";
    }
}

TEST(LevelController, FreshLevelDropsALeftoverSnapshot) {
    sm::PrefsStore keep;
    {
        LevelScene first(2, false);
        sm::SceneObject* old = first.engine->createObject("old snapshot");
        CAMERA_OBJECT::saved_prefab = old;
        // The Ref turns false once its object is destroyed, while the raw pointer would dangle
        // after the frame and could not be tested.
        sm::Ref<sm::SceneObject> ref(old);
        first.engine->runFrame();
        EXPECT_FALSE(ref) << "destroyed by the first frame of a fresh level";
        EXPECT_FALSE(CAMERA_OBJECT::save_slots.has_value());
    }
}

} // namespace
} // namespace game::test
