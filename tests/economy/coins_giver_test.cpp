/*
 * Exercises the coin spray and what follows it. Spray puts coins on the win panel, their landings
 * count COINS down, and reaching zero clears SPRAYING and runs the follow-up picked by the
 * PostAction: releasing the wheel, or leading on to an offer panel, the next level or the ranking
 * board. SPRAYING, COINS, me and SpinButton::spinning are statics, so state set by hand before a
 * spray is what the later checks read. Time moves on through runFrame and runSeconds, while
 * PostWinChoice is a plain function checked without a scene.
 */
#include "economy_fixture.h"

#include "economy/spin_button.h"

namespace game::test {
namespace {

using AfterWin = CoinsGiver::AfterWin;
using PostAction = CoinsGiver::PostAction;

TEST(PostWinFlow, TheFirstMatchingRowDecides) {
    // L is the level just won. The duel row starts at 10, so a rated level 5 goes on to the next
    // level although 5 is a multiple of five, while a rated 15 gets the duel.
    struct Case { int L; bool rated, skin; AfterWin expect; const char* why; };
    for (const Case& c : {
             Case{5, false, true, AfterWin::rate, "level 5 asks for a rating"},
             Case{5, true, true, AfterWin::nextLevel, "once rated, level 5 goes on"},
             Case{8, false, true, AfterWin::skinOffer, "level 8 offers a skin"},
             Case{8, false, false, AfterWin::nextLevel, "no skin left to offer"},
             Case{10, false, true, AfterWin::duelOffer, "level 10 offers a duel"},
             Case{11, false, true, AfterWin::rate, "level 11 asks for a rating"},
             Case{11, true, true, AfterWin::nextLevel, "level 11 once rated"},
             Case{13, false, true, AfterWin::skinOffer, "level 13 offers a skin"},
             Case{13, false, false, AfterWin::nextLevel, "level 13 with every skin owned or offered"},
             Case{3, false, true, AfterWin::nextLevel, "a skin offer only from level 6"},
             Case{1, false, true, AfterWin::nextLevel, "level 1 is never rated"},
             Case{15, true, true, AfterWin::duelOffer, "every fifth level from 10"},
             Case{21, false, true, AfterWin::rate, "21 before the duel rows"},
             Case{20, false, false, AfterWin::duelOffer, "20: duel"},
             Case{18, true, true, AfterWin::skinOffer, "18: skin"},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(CoinsGiver::PostWinChoice(c.L, c.rated, c.skin), c.expect);
    }
}

TEST(CoinSpray, CountsCoinsAndRunsTheFollowUpOnceTheLastLands) {
    struct Case { int coins; PostAction action; size_t shown; int releases; const char* why; };
    for (const Case& c : {Case{5, PostAction::wheel, 5, 1, "five coins, wheel released after the last"},
                          Case{1, PostAction::wheel, 1, 1, "a single coin"},
                          Case{0, PostAction::wheel, 0, 1, "nothing paid: the follow-up runs at once"},
                          Case{-4, PostAction::wheel, 0, 1, "a negative amount acts as none"},
                          Case{3, PostAction::restart, 3, 0, "restart has no follow-up"},
                          Case{3, PostAction::showOffer, 3, 0, "showOffer has no follow-up"}}) {
        SCOPED_TRACE(c.why);
        SprayScene s;
        // Set by hand so that a release can be seen: the wheel follow-up clears this flag, and the
        // restart and showOffer rows must leave it true.
        SpinButton::spinning = true;
        s.giver->Spray(c.coins, c.action);
        // Reads the flag as 0 or 1, so it tells whether a release happened, not how many times.
        auto releases = [] { return SpinButton::spinning ? 0 : 1; };
        s.engine->runFrame();
        EXPECT_EQ(s.flying(), c.shown);
        // With zero or a negative amount the follow-up does not wait for a landing, so there is no
        // in-between state to check.
        if (c.coins > 0) {
            EXPECT_TRUE(CoinsGiver::SPRAYING);
            EXPECT_EQ(releases(), 0) << "nothing follows before the coins land";
        }
        s.runSeconds(3);
        EXPECT_EQ(s.flying(), 0u) << "every coin landed and went";
        EXPECT_FALSE(CoinsGiver::SPRAYING);
        EXPECT_EQ(CoinsGiver::COINS, 0);
        EXPECT_EQ(releases(), c.releases);
    }
}

TEST(CoinSpray, CoinsBurstOutThenLandOnTheCounter) {
    SprayScene s;
    s.giver->Spray(12, PostAction::restart);
    s.runSeconds(0.3);
    // Mid-burst the coins have spread around the spring point in the panel's plane.
    float spread = 0;
    // Takes the farthest coin, measured from the world origin with depth dropped. If no coin were
    // found, spread would stay 0 and the check below would fail.
    for (sm::Transform* c : s.scr->win_UI_canvas->transform().children())
        if (c->object().name() == "coin") spread = std::max(spread, glm::length(sm::Vec2(c->position())));
    // The fixture scales the panel by 0.01, so 0.03 world units are 3 canvas pixels.
    EXPECT_GT(spread, 0.03f) << "world units, as the spray moves them";
    // A coin lands within (steps - 1 + n - 1) x 0.01 s; n is at most about twice flySteps here.
    s.runSeconds(1.6);
    EXPECT_EQ(s.flying(), 0u);
    EXPECT_FALSE(CoinsGiver::SPRAYING);
}

TEST(CoinSpray, AWonLevelLeadsOnWhenTheLastCoinLands) {
    // The profile level has already moved on when the coins fly, so the choice is made for
    // levelAfterWin - 1: a stored 6 means level 5 was won and asks for a rating.
    struct Case { int levelAfterWin; bool rated; const char* panel; const char* why; };
    for (const Case& c : {Case{6, false, "rate", "after level 5, unrated"},
                          Case{6, true, "", "after level 5, rated: next level"},
                          Case{11, false, "duelOffer", "after level 10"},
                          Case{9, false, "skinOffer", "after level 8 with skins left"},
                          Case{3, false, "", "after level 2: next level"}}) {
        SCOPED_TRACE(c.why);
        SprayScene s(c.levelAfterWin);
        if (c.rated) s.store.setInt("app_rated", 1);
        s.giver->Spray(4, PostAction::leaderboard);
        s.runSeconds(0.2);
        EXPECT_TRUE(s.scr->win_UI_canvas->activeSelf()) << "the win panel stays while coins fly";
        EXPECT_FALSE(s.loadedLevel());
        s.runSeconds(3);
        // An empty name means that none of the three offer panels is up, which stands for the next
        // level being loaded.
        const std::string shown = s.scr->rateCanvas->activeSelf()        ? "rate"
                                  : s.scr->skinOfferCanvas->activeSelf() ? "skinOffer"
                                  : s.scr->PVP_UI_canvas->activeSelf()   ? "duelOffer"
                                                                         : "";
        EXPECT_EQ(shown, c.panel);
        // An offer replaces the win panel, whereas loading a level leaves it active, so this check
        // and the next share one condition.
        EXPECT_EQ(s.scr->win_UI_canvas->activeSelf(), shown.empty());
        EXPECT_EQ(s.loadedLevel(), shown.empty());
    }
}

TEST(CoinSpray, AMissingOfferPanelLoadsTheNextLevel) {
    SprayScene s(6);
    s.scr->rateCanvas = nullptr;
    // Stored level 6, unrated, picks the rating panel, which is null here. With no coins the
    // follow-up runs inside this call, so the result can be checked without a frame.
    s.giver->Spray(0, PostAction::leaderboard);
    EXPECT_TRUE(s.loadedLevel());
}

TEST(CoinSpray, AWonDuelOpensTheRankingBoard) {
    SprayScene s(4, true);
    s.scr->win_UI_canvas->setActive(false);
    s.scr->winPVP_UI_canvas->setActive(true);
    // The giver sits under the win panel hidden above, so this relies on a zero amount needing no
    // running routine.
    s.giver->Spray(0, PostAction::leaderboard);
    EXPECT_FALSE(s.scr->winPVP_UI_canvas->activeSelf());
    EXPECT_TRUE(s.scr->leaderboardCanvas->activeSelf());
    EXPECT_FALSE(s.loadedLevel());
}

TEST(CoinSpray, ANewSprayWhileOneRunsCountsFromItsOwnAmount) {
    SprayScene s;
    SpinButton::spinning = true;
    s.giver->Spray(6, PostAction::restart);
    // The count is set to 2, not raised to 8, and the wheel action replaces restart. If restart
    // had stayed in force, the wheel would not be released.
    s.giver->Spray(2, PostAction::wheel);
    s.runSeconds(3);
    // The first two landings end the count; the later ones drive it below zero and do nothing.
    EXPECT_FALSE(SpinButton::spinning);
    EXPECT_FALSE(CoinsGiver::SPRAYING);
    EXPECT_EQ(s.flying(), 0u);
}

TEST(CoinSpray, AGiverHiddenMidSprayEndsItsSprayAndReleasesTheWheel) {
    SprayScene s;
    SpinButton::spinning = true;
    s.giver->Spray(8, PostAction::wheel);
    s.runSeconds(0.3);
    // Without this the checks after hiding would also pass for a spray that had already finished.
    ASSERT_TRUE(CoinsGiver::SPRAYING);
    // The panel closes while the coins fly: its routines stop with it.
    s.scr->win_UI_canvas->setActive(false);
    // No frame runs between hiding the panel and these checks, so the clean-up has to happen
    // within setActive(false) itself.
    EXPECT_FALSE(CoinsGiver::SPRAYING) << "later panels must not wait for coins that will never land";
    EXPECT_EQ(CoinsGiver::COINS, 0);
    EXPECT_FALSE(SpinButton::spinning) << "the wheel is released";
    SpinButton::spinning = true; // a new spin has started meanwhile
    // Showing the panel again must not resume the old spray, or its follow-up would stop the new
    // spin.
    s.scr->win_UI_canvas->setActive(true);
    s.runSeconds(3);
    EXPECT_TRUE(SpinButton::spinning) << "nothing follows twice";
}

TEST(CoinSpray, TheGiverShownLastIsTheOneCallersUse) {
    SprayScene s;
    EXPECT_EQ(CoinsGiver::me.get(), s.giver);
    sm::SceneObject* wheel = s.engine->createObject("Wheel");
    CoinsGiver* second = wheel->addBehaviour<CoinsGiver>();
    // Lets the new giver come alive, since me is taken over when a giver is shown.
    s.engine->runFrame();
    EXPECT_EQ(CoinsGiver::me.get(), second);
}

} // namespace
} // namespace game::test
