/*
 * Presses the buttons of the win, duel and lose panels and checks what they pay and where they
 * lead. A button is built with its ButtonImpact, set up by a callback and given one frame; a tap
 * then raises tap_completed and runs another frame in which the button reacts. Payments go to the
 * profile store at once, before the coins land, and CoinsGiver::SPRAYING is the shared flag that
 * makes further presses do nothing.
 */
#include "economy_fixture.h"

#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "vehicle/vehicle.h"
#include "economy/restart_button.h"
#include "economy/victory_button.h"
#include "ui/button_impact.h"

namespace game::test {
namespace {

// Worked through: 2 x 30 - 50 = 10, 2 x 80 - 100 = 60, and 2 x 30 - 100 = -40, which is raised to
// 0.
TEST(DuelReward, TwiceTheCoinsLessTheSceneFeeAndNeverBelowNothing) {
    struct Case { int collected; const char* scene; int reward; const char* why; };
    for (const Case& c : {Case{30, "PVP 1", 10, "the first duel's fee is 50"},
                          Case{80, "PVP 2", 60, "later duels' fee is 100"},
                          Case{30, "PVP 2", 0, "a poor run earns nothing instead of costing 40"},
                          Case{0, "PVP 1", 0, "no coins, no reward"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VictoryButton::DuelReward(c.collected, c.scene), c.reward);
    }
}

// A bonus without an ad of its own, such as 4, gives an empty type.
TEST(MultiplyButton, EachMultiplierAsksForItsOwnAd) {
    struct Case { int bonus; std::string type; };
    for (const Case& c : {Case{5, "multiply_x5"}, Case{3, "multiply_x3"}, Case{2, "multiply_x2"}, Case{4, ""}}) {
        SCOPED_TRACE(c.bonus);
        EXPECT_EQ(VictoryButton::MultiplyAdType(c.bonus), c.type);
    }
}

// The win panels' buttons on the spray scene, with the duel's claim button and the plain payout.
struct PanelScene : SprayScene {
    explicit PanelScene(int level = 3, bool pvp = false) : SprayScene(level, pvp) {}
    // The author callback must run before the frame: the button reads its fields when it first
    // runs, and the claim button has its coins worked out by the time this returns.
    template <class B> B* button(sm::SceneObject* panel, auto&& author) {
        sm::SceneObject* o = engine->createObject("button", &panel->transform());
        o->addBehaviour<ButtonImpact>();
        B* b = o->addBehaviour<B>();
        author(*b);
        engine->runFrame();
        return b;
    }
    // Raises the flag directly instead of simulating a touch, so the button's object must carry a
    // ButtonImpact.
    void tap(sm::Behaviour* b) {
        b->object().getBehaviour<ButtonImpact>()->tap_completed = true;
        engine->runFrame();
    }
};

TEST(ClaimButton, TheDuelRewardIsPaidOnceAndClimbsTheRanking) {
    PanelScene s(4, true);
    s.store.setInt("money", 100);
    s.store.setInt("ranking_place", 5162);
    // The duel car on the vehicle earned 60 coins with its jumps.
    sm::SceneObject* car = s.engine->createObject("vehicle");
    // The car and Vehicle::me have to be in place before the claim button is made, because its
    // reward comes from them: 2 x 60 - 100 = 20.
    car->addBehaviour<PvpCar>()->collectedCoins = 60;
    Vehicle::me = car;
    auto* claim = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [](VictoryButton& b) { b.getReward = true; });
    // Not "PVP 1": the fee is 100.
    EXPECT_EQ(claim->coins, 20);
    s.tap(claim);
    EXPECT_EQ(s.store.getInt("money"), 120);
    EXPECT_EQ(s.store.getInt("cups"), 1);
    const int place = s.store.getInt("ranking_place");
    // The climb is between 1.5 and 3 percent of the place, cut to whole places: 77 to 154 here, so
    // the new place lies from 5008 to 5085.
    EXPECT_GE(place, 5162 - static_cast<int>(0.03 * 5162));
    EXPECT_LE(place, 5162 - static_cast<int>(0.015 * 5162));
    EXPECT_TRUE(CoinsGiver::SPRAYING);
    s.tap(claim);
    s.tap(claim);
    EXPECT_EQ(s.store.getInt("money"), 120) << "further taps pay nothing";
    EXPECT_EQ(s.store.getInt("cups"), 1);
    EXPECT_EQ(s.store.getInt("ranking_place"), place);
}

TEST(NoThanksButton, PaysThePlainCoinsOnceAndIgnoresTapsWhileCoinsFly) {
    PanelScene s(3);
    s.store.setInt("money", 7);
    s.scr->coins_collected = 5;
    auto* noThanks = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [](VictoryButton& b) { b.noThanks = true; });
    s.tap(noThanks);
    EXPECT_EQ(s.store.getInt("money"), 12) << "saved before any coin flies";
    EXPECT_TRUE(CoinsGiver::SPRAYING);
    s.tap(noThanks);
    EXPECT_EQ(s.store.getInt("money"), 12);
    // A second claim once the coins have landed pays nothing either.
    s.runSeconds(3);
    // Goes past the button and its spraying check, so the payout itself has to refuse a second
    // payment.
    s.scr->ShowOfferOrLoad(5, true);
    EXPECT_EQ(s.store.getInt("money"), 12);
}

TEST(MultiplyButton, APressWhileCoinsFlyOrWithoutAnAdLeavesTheArrowSwinging) {
    PanelScene s(3);
    sm::SceneObject* a = s.engine->createObject("arrow", &s.scr->win_UI_canvas->transform());
    auto* arrow = a->addBehaviour<MultiplyArrow>();
    auto* multiply = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [&](VictoryButton& b) {
        b.watchAd = true;
        b.arrow = arrow;
    });
    multiply->onPress();
    EXPECT_TRUE(arrow->moving) << "no ad could be shown";
    // Set by hand, so the press is refused for flying coins without a real spray in the scene.
    CoinsGiver::SPRAYING = true;
    multiply->onPress();
    EXPECT_TRUE(arrow->moving);
}

TEST(LoseButtons, TheOfferPanelsNoThanksGoesOnAndTheRestartReloads) {
    PanelScene s(3);
    s.scr->lose_UI_canvas->setActive(true);
    auto* next = s.button<RestartButton>(s.scr->lose_UI_canvas.get(), [](RestartButton& b) { b.pvpNoThanks = true; });
    EXPECT_FALSE(s.loadedLevel());
    s.tap(next);
    EXPECT_TRUE(s.loadedLevel());
    EXPECT_FALSE(CAMERA_OBJECT::restarted);
    // The load recorded by the first button stays in the store, so loadedLevel can no longer tell
    // anything; the restarted flag is what sets this button apart.
    auto* restart = s.button<RestartButton>(s.scr->lose_UI_canvas.get(), [](RestartButton& b) { b.standardRestart = true; });
    s.tap(restart);
    EXPECT_TRUE(CAMERA_OBJECT::restarted) << "the reload restores the saved vehicle";
}

} // namespace
} // namespace game::test
