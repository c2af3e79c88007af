/*
 * Checks what the buttons at the end of a level or a duel pay, and that no award is paid twice.
 * The first tests call the reward and ad-type functions directly; the later ones build a spray
 * scene, seed its profile store, tap a button and read the store back. The last three follow an
 * award through the profile: the states recorded at each commit are compared, or launched again,
 * to see who pays what is left. The duel flag, the vehicle pointer and the coins-flying flag are
 * static, so a test sets them before the button that depends on them runs.
 */
#include "economy_fixture.h"

#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "vehicle/vehicle.h"
#include "economy/restart_button.h"
#include "economy/unpaid_award.h"
#include "economy/victory_button.h"
#include "ui/button_impact.h"

#include "boot/boot_fixture.h"
#include "support/commit_points.h"

#include <set>

namespace game::test {
namespace {

TEST(DuelReward, TwiceTheCoinsLessTheSceneFeeAndNeverBelowNothing) {
    struct Case { int collected; const char* scene; int reward; const char* why; };
    // The sums are 2 * 30 - 50 = 10, 2 * 80 - 100 = 60 and 2 * 30 - 100 = -40, which is raised to
    // 0. The last case would be -50 without the same floor.
    for (const Case& c : {Case{30, "PVP 1", 10, "the first duel's fee is 50"},
                          Case{80, "PVP 2", 60, "later duels' fee is 100"},
                          Case{30, "PVP 2", 0, "a poor run earns nothing instead of costing 40"},
                          Case{0, "PVP 1", 0, "no coins, no reward"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(VictoryButton::DuelReward(c.collected, c.scene), c.reward);
    }
}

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
    // Puts the button under the given panel and lets author set its flags before the first frame
    // runs, so the button never sees a frame without knowing which kind it is. Tests read fields
    // such as coins as soon as this returns, so the frame at the end is part of the contract.
    template <class B> B* button(sm::SceneObject* panel, auto&& author) {
        sm::SceneObject* o = engine->createObject("button", &panel->transform());
        o->addBehaviour<ButtonImpact>();
        B* b = o->addBehaviour<B>();
        author(*b);
        engine->runFrame();
        return b;
    }
    // Marks the tap as completed on the ButtonImpact of the same object, then runs one frame so
    // that the button reacts before the caller's next check. The object must carry a ButtonImpact,
    // as the result is not tested for null.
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
    car->addBehaviour<PvpCar>()->collectedCoins = 60;
    // The car has to be in place before the button is made, because the reward is checked straight
    // after: 2 * 60 - 100 = 20.
    Vehicle::me = car;
    auto* claim = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [](VictoryButton& b) { b.getReward = true; });
    // Not "PVP 1": the fee is 100.
    EXPECT_EQ(claim->coins, 20);
    s.tap(claim);
    EXPECT_EQ(s.store.getInt("money"), 120);
    EXPECT_EQ(s.store.getInt("cups"), 1);
    const int place = s.store.getInt("ranking_place");
    // The climb is checked as a range of 1.5 to 3 percent of the old place. From 5162 that is 77
    // to 154 places after truncation, so the new place must lie between 5008 and 5085.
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
    // Goes to the payout directly instead of tapping, so this check does not depend on how the
    // button treats a repeated tap. The 5 coins were paid at the first tap, and 7 + 5 = 12 must
    // stand.
    s.scr->ShowOfferOrLoad(5, true);
    EXPECT_EQ(s.store.getInt("money"), 12);
}

TEST(MultiplyButton, APressWhileCoinsFlyOrWithoutAnAdLeavesTheArrowSwinging) {
    PanelScene s(3);
    sm::SceneObject* a = s.engine->createObject("arrow", &s.scr->win_UI_canvas->transform());
    auto* arrow = a->addBehaviour<MultiplyArrow>();
    // The arrow is created first because the button's author function stores a pointer to it.
    auto* multiply = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [&](VictoryButton& b) {
        b.watchAd = true;
        b.arrow = arrow;
    });
    multiply->onPress();
    EXPECT_TRUE(arrow->moving) << "no ad could be shown";
    // Set by hand, so that the press meets flying coins without any payout having run.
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
    // This has to be read before the second button is tapped, since the flag is static and the
    // restart sets it. It is also what tells the two buttons apart, because a level has already
    // been loaded by the time the restart is tapped.
    EXPECT_FALSE(CAMERA_OBJECT::restarted);
    auto* restart = s.button<RestartButton>(s.scr->lose_UI_canvas.get(), [](RestartButton& b) { b.standardRestart = true; });
    s.tap(restart);
    EXPECT_TRUE(CAMERA_OBJECT::restarted) << "the reload restores the saved vehicle";
}

// A duel won with 60 coins taken: the claim button on the duel's win panel, which the win shows.
struct DuelWin {
    std::unique_ptr<PanelScene> s = std::make_unique<PanelScene>(3, true);
    VictoryButton* claim = nullptr;
    // Starts from known values so that a whole claim gives exactly 120 coins, 3 cups and a place
    // below 5162. The button sits on the duel's win panel, so its coins are only checked after
    // ShowWinCanvas and one more frame.
    DuelWin() {
        s->store.setInt("money", 100);
        s->store.setInt("cups", 2);
        s->store.setInt("ranking_place", 5162);
        sm::SceneObject* car = s->engine->createObject("vehicle");
        car->addBehaviour<PvpCar>()->collectedCoins = 60;
        Vehicle::me = car;
        s->scr->playerFirst = true;
        claim = s->button<VictoryButton>(s->scr->winPVP_UI_canvas.get(), [](VictoryButton& b) { b.getReward = true; });
    }
    static constexpr int reward = 20; // twice 60, less the fee of a duel after the first
};

// A kill at any moment of the claim leaves the money, the trophy and the climb all paid or none.
TEST(ClaimButton, EveryStateAKillCanLeaveHasTheWholeClaimOrNoneOfIt) {
    DuelWin d;
    d.s->scr->ShowWinCanvas();
    d.s->engine->runFrame();
    ASSERT_EQ(d.claim->coins, DuelWin::reward);
    // Recording starts after the win has been shown and saved, so state 0 is the profile as the
    // tap finds it, with the award still waiting.
    CommitPoints commits(d.s->store);
    commits.start();
    d.s->tap(d.claim);
    d.s->runSeconds(3);
    commits.stop();
    ASSERT_GE(commits.count(), 2u) << "the claim was committed";

    // The unpaid keys belong in the comparison. A state with the money already added but the
    // unpaid entry still present would match neither end, and the next launch would pay that award
    // a second time.
    const std::vector<std::string> keys = {"money", "cups", "ranking_place", "unpaid_coins", "unpaid_cups"};
    const CommitPoints::State before = CommitPoints::only(commits.state(0), keys);
    const CommitPoints::State after = CommitPoints::only(commits.state(commits.count() - 1), keys);
    EXPECT_EQ(CommitPoints::intAt(after, "money"), 120);
    EXPECT_EQ(CommitPoints::intAt(after, "cups"), 3);
    EXPECT_LT(CommitPoints::intAt(after, "ranking_place"), 5162);
    for (size_t k = 1; k < commits.count(); ++k) {
        const CommitPoints::State state = CommitPoints::only(commits.state(k), keys);
        EXPECT_TRUE(state == before || state == after)
            << "commit " << k << ": money " << CommitPoints::at(state, "money") << ", cups "
            << CommitPoints::at(state, "cups") << ", place " << CommitPoints::at(state, "ranking_place");
    }
}

// The game closed on a win panel (a quit before the tap, or a kill at any commit from the win to
// the payout): the next launch pays what the panel had not, once and at the plain amount, and says
// so in the event log; a launch after the payout pays nothing.
TEST(ClosedWinPanel, EveryStateAKillOrAQuitLeavesIsPaidOnceByTheNextLaunch) {
    struct Case {
        bool duel;
        const char* why;
    };
    for (const Case& c : {Case{false, "a level won with 40 coins"}, Case{true, "a duel won with 60 coins"}}) {
        SCOPED_TRACE(c.why);
        std::unique_ptr<CommitPoints> commits;
        int plain = 0;
        {
            // The scene lives in its own block so that the first game is gone before any launch
            // below begins. The recorded commits and the plain amount are declared outside because
            // the launches need them.
            DuelWin d;
            std::unique_ptr<PanelScene>& s = d.s;
            VictoryButton* payout = d.claim;
            if (!c.duel) {
                // Turns the won duel into an ordinary level: the claim button is hidden, the duel
                // flag cleared, and a no-thanks button on the normal win panel does the paying.
                d.claim->object().setActive(false);
                LevelManager::PVP = false;
                s->scr->coins_collected = 40;
                payout = s->button<VictoryButton>(s->scr->win_UI_canvas.get(),
                                                  [](VictoryButton& b) { b.noThanks = true; });
            }
            commits = std::make_unique<CommitPoints>(s->store);
            // Recording starts before the win here, so the states also cover a profile with no win
            // at all, for which a launch must pay nothing.
            commits->start();
            s->scr->ShowWinCanvas();
            s->engine->runFrame();
            plain = c.duel ? DuelWin::reward : s->scr->coins_collected;
            s->tap(payout);
            s->runSeconds(3);
            commits->stop();
        }
        // The bonus is whole-number arithmetic: 40 * 53 / 50 is 2120 / 50, which truncates to 42.
        // It is already in coins_collected once the panel has been shown, which is why plain is
        // read after that and not set to 40.
        EXPECT_EQ(plain, c.duel ? 20 : 40 * 53 / 50) << "the level bonus of level 3";
        ASSERT_GE(commits->count(), 3u) << "the win and the payout were committed";

        const char* progress = c.duel ? "levelPVP" : "level";
        // Counts the states that hold the win without its coins. Without the check at the end, the
        // test could pass while never meeting the case it is about.
        int closedOnThePanel = 0;
        // States that differ only in keys a launch does not pay from are launched once.
        std::set<CommitPoints::State> launched;
        for (size_t k = 0; k < commits->count(); ++k) {
            SCOPED_TRACE("killed after commit " + std::to_string(k));
            const CommitPoints::State left = commits->state(k);
            if (!launched.insert(CommitPoints::only(left, {"money", "cups", "ranking_place", "level", "levelPVP",
                                                           "unpaid_coins", "unpaid_cups"}))
                     .second)
                continue;
            // The win is recognised by saved progress, a level above 3 or a duel counter above 1.
            // Money still at 100 together with such progress means the game was closed before the
            // payout.
            const bool won = CommitPoints::intAt(left, progress) > (c.duel ? 1 : 3);
            const bool unpaid = CommitPoints::intAt(left, "money") == 100 && won;
            closedOnThePanel += unpaid;
            sm::PrefsStore store;
            // One store serves both launches, so the second one starts from whatever the first has
            // saved and would show a double payment.
            ASSERT_TRUE(store.open(commits->scratchOf(k)).ok);
            for (int launch = 1; launch <= 2; ++launch) {
                SCOPED_TRACE("launch " + std::to_string(launch));
                Launch l(store);
                ASSERT_TRUE(l.boot());
                // A won state must end at the same total whoever paid it, the panel or the launch:
                // 142 for the level, 120 for the duel. A state without the win stays at 100.
                EXPECT_EQ(store.getInt("money"), 100 + (won ? plain : 0));
                EXPECT_EQ(store.getInt("cups"), 2 + (won && c.duel ? 1 : 0));
                if (won && c.duel) EXPECT_LT(store.getInt("ranking_place"), 5162);
                else EXPECT_EQ(store.getInt("ranking_place"), 5162);
                // The log line is expected only from the launch that really pays. After a payout
                // on the panel, and on every second launch, it must be absent.
                EXPECT_EQ(sm::EventLog::instance().contains("paid " + std::to_string(plain) + " coins"),
                          unpaid && launch == 1);
            }
        }
        EXPECT_GE(closedOnThePanel, 1) << "some state has the win saved and its coins not yet paid";
    }
}

// Two games on one profile: a launch while the first game shows its win panel pays the award from
// the profile, and the panel's own payout then pays only what is left (a multiplier's extra).
TEST(ClosedWinPanel, AnAwardPaidByAnotherLaunchIsNotPaidAgainByThePanel) {
    struct Case {
        bool duel;
        int multiplier; // 1: no thanks
        int paid;       // in all, from 100
        const char* why;
    };
    // The level pays 42 after its bonus. With x3 the total is 126: the other launch has paid 42,
    // so the panel may add only the remaining 84. The duel's 20 coins and its cup are paid in full
    // by the other launch, so the claim adds nothing.
    for (const Case& c : {Case{false, 1, 42, "no thanks: the plain coins once"},
                          Case{false, 3, 126, "a watched x3: the plain coins and the extra"},
                          Case{true, 1, DuelWin::reward, "the duel claim once, with one trophy"}}) {
        SCOPED_TRACE(c.why);
        DuelWin d;
        PanelScene& s = *d.s;
        VictoryButton* noThanks = nullptr;
        if (!c.duel) {
            LevelManager::PVP = false;
            s.scr->coins_collected = 40;
            noThanks = s.button<VictoryButton>(s.scr->win_UI_canvas.get(), [](VictoryButton& b) { b.noThanks = true; });
        }
        s.scr->ShowWinCanvas();
        s.engine->runFrame();
        // Called in the same process to play the part of a second game on this profile. It has to
        // run after the win is saved and before the panel's own payout, and true means that it
        // found something to pay.
        EXPECT_TRUE(UnpaidAward::PayLeftOver()) << "the other launch pays what the profile keeps";
        if (c.duel) s.tap(d.claim);
        else if (c.multiplier == 1) s.tap(noThanks);
        else s.scr->ShowOfferOrLoad(s.scr->coins_collected * c.multiplier, true);
        s.runSeconds(3);
        EXPECT_EQ(s.store.getInt("money"), 100 + c.paid);
        EXPECT_EQ(s.store.getInt("cups"), 2 + (c.duel ? 1 : 0));
        EXPECT_FALSE(UnpaidAward::PayLeftOver()) << "nothing is left to pay";
    }
}

} // namespace
} // namespace game::test
