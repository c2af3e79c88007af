// The duel car, its road follower, the countdown, the tutorial and the enemy: scenario tests on a
// headless world stepped on the simulated clock.
#include "duel_fixture.h"

#include "duel/duel_button.h"
#include "level/play_controls.h"
#include "ui/button_impact.h"
#include "ui/feature_button.h"
#include "platform/render/image.h"
#include "platform/render/text.h"

#include <cmath>

namespace game::test {
namespace {

// Builds the camera and the sound objects in the constructor, so they stand before a test creates
// its first car.
struct DuelCarTest : DuelTest {
    DuelCarTest() {
        buildCamera();
        buildSound();
    }
};

// Follows one jump from take-off to rest for three bonuses. The step count s comes from
// jumpStepsFor, so the peak and the landing time are worked out from the same number the car uses.
TEST_F(DuelCarTest, JumpRisesAndComesBackToTheRoadAfterTwiceItsSteps) {
    struct Case { float bonus; const char* why; };
    for (const Case& c : {Case{0, "plain ground: 25 steps up"}, Case{2.5f, "tile 2.5: 32 steps"},
                          Case{5, "tile 5: 40 steps"}}) {
        SCOPED_TRACE(c.why);
        PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
        car->gloveHaveGround = true;
        car->currentBonus = c.bonus;
        frames(1);
        const Vec3 rest = car->transform().child(0).localPosition();
        car->Jump();
        const int s = PvpCar::jumpStepsFor(c.bonus);
        float peak = 0;
        // The loop counts frames while s counts physics steps; the factor 6/5 turns steps into
        // frames at 60 frames to 50 steps a second. For s = 25 that is 54 steps, 64 frames after
        // integer division, and one more for the dropped fraction.
        for (int i = 0; i < (2 * s + 4) * 6 / 5 + 1; ++i) {
            frames(1);
            peak = std::max(peak, car->jumpHeight());
        }
        // The rise grows by 0.5 with each step, so the sum is 0.5·(1 + 2 + … + s): 162.5 for 25
        // steps, 264 for 32 and 410 for 40.
        EXPECT_FLOAT_EQ(peak, 0.5f * static_cast<float>(s * (s + 1)) / 2) << "the rise adds up to jumpPower·s(s+1)/2";
        EXPECT_FALSE(car->jumpInProccess) << "landed on ground";
        // At the landing the body dips below its rest height for a moment; these steps let it come
        // back before the height is compared with zero.
        physicsSteps(14);
        EXPECT_NEAR(car->jumpHeight(), 0, 1e-3) << "the landing dip has lifted back";
        EXPECT_NEAR(glm::distance(car->transform().child(0).localPosition(), rest), 0, 1e-3);
        EXPECT_TRUE(car->alive);
        // The frame after destroy lets the removal take effect, so the next case's car does not
        // share its place with this one.
        sm::destroy(&car->object());
        frames(1);
    }
}

// The bonus picks the number of full turns and the glove's side picks their direction. Each limit
// is tested with a value at it and one just above, because the comparison is strict: 2.99 still
// gives one turn, 3.0 gives two.
TEST_F(DuelCarTest, FlipTotalsFollowTheBonusThresholdsAndTheSide) {
    struct Case { float bonus; bool behind; float total; const char* why; };
    for (const Case& c : {Case{0, false, 360, "no bonus: one turn"}, Case{2.99f, false, 360, "2.99 is not above 2.99"},
                          Case{3.0f, false, 720, "above 2.99: two turns"}, Case{4.49f, false, 720, "4.49 is not above 4.49"},
                          Case{4.5f, false, 1080, "above 4.49: three turns"},
                          Case{4.5f, true, -1080, "glove first seen behind the follower: the other way"}}) {
        SCOPED_TRACE(c.why);
        PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
        car->gloveHaveGround = true;
        car->currentBonus = c.bonus;
        // Only the order of the two positions matters here: glove 1 against wheels 2 puts the
        // glove behind and makes the total negative, while glove 3 against wheels 0 keeps it
        // positive.
        car->wheelsPosX = c.behind ? 2.0f : 0.0f;
        car->glovePosX = c.behind ? 1.0f : 3.0f;
        frames(1);
        car->Jump();
        // A jump takes s steps up and s down; the four extra steps leave room for the flip to
        // reach its full total.
        physicsSteps(2 * PvpCar::jumpStepsFor(c.bonus) + 4);
        EXPECT_NEAR(car->jumpAngle(), c.total, 0.05f);
        sm::destroy(&car->object());
        frames(1);
    }
}

// The lane is told by z: 4 is the player's, 14 the enemy's. 3.79 × 5 = 18.95 pays 18 and 0.19 × 5
// = 0.95 pays nothing, since the fraction is cut off, not rounded.
TEST_F(DuelCarTest, OnlyThePlayersJumpsEarnCoins) {
    struct Case { float z, bonus; int coins; const char* why; };
    for (const Case& c : {Case{4, 3.79f, 18, "player: bonus × 5, truncated"}, Case{4, 0.19f, 0, "below one coin"},
                          Case{14, 4.5f, 0, "the enemy's lane earns nothing"}}) {
        SCOPED_TRACE(c.why);
        PvpCar* car = buildDuelCar(Vec3(0, 1, c.z));
        car->gloveHaveGround = true;
        car->currentBonus = c.bonus;
        frames(1);
        car->Jump();
        // Read straight after Jump() with no frame between: the coins are credited at take-off,
        // not at the landing.
        EXPECT_EQ(car->collectedCoins, c.coins);
        sm::destroy(&car->object());
        frames(1);
    }
}

// Counted from the first jump, its landing is due at step 50. The second starts at step 20 and
// lands at step 70. The first look, at step 54, falls between the two landings; the second, at
// step 94, is past both.
TEST_F(DuelCarTest, AStaleJumpLandsSilentlyAndBothHeightsAddUp) {
    PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
    car->gloveHaveGround = true;
    frames(1);
    car->Jump(); // 25 steps up, 25 down
    physicsSteps(20);
    car->Jump(); // a second jump before the first one lands
    physicsSteps(34);
    EXPECT_TRUE(car->jumpInProccess) << "the first jump's landing is stale and changes nothing";
    physicsSteps(40);
    EXPECT_FALSE(car->jumpInProccess) << "the latest jump lands";
    physicsSteps(14);
    EXPECT_NEAR(car->jumpHeight(), 0, 1e-3) << "both jumps rose and fell by the same amount";
}

// gloveHaveGround is left unset, unlike in the tests above, so the landing at step 50 finds
// nothing to stand on. The remaining ten of the 60 steps are the fall.
TEST_F(DuelCarTest, NoGroundAtTheLandingMeansTheCarFalls) {
    PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
    frames(1);
    car->Jump();
    physicsSteps(60);
    EXPECT_FALSE(car->alive);
    EXPECT_LT(car->jumpHeight(), -10) << "it keeps sinking below the road";
}

TEST_F(DuelCarTest, AKnockedBackCarNoLongerJumpsOrTurnsItsParts) {
    // A flip under way when the car is knocked back, and taps after it: the free body's parts stay
    // where they are (moving them drives its shape into the ground and flings it).
    PvpCar* car = buildDuelCar(Vec3(0, 1, 4));
    // A bonus of 5 gives the longest jump used here, 40 steps up, so after five steps both the
    // rise and the flip are still under way.
    car->gloveHaveGround = true;
    car->currentBonus = 5;
    frames(1);
    car->Jump();
    physicsSteps(5);
    // The two flags are set by hand to put the car in its knocked-back state without playing out a
    // fall and a hit.
    car->alive = false;
    car->bumped = true; // fell, touched the ground and was knocked back
    // The pivot is a live reference, while its position and rotation are copied. They are compared
    // exactly, without a tolerance, because after the knock nothing may write to the pivot at all.
    const Transform& pivot = car->transform().child(0);
    const Vec3 at = pivot.localPosition();
    const Quat turn = pivot.localRotation();
    for (int tap = 0; tap < 3; ++tap) {
        car->Jump();
        physicsSteps(20);
    }
    EXPECT_EQ(pivot.localPosition(), at);
    EXPECT_EQ(pivot.localRotation(), turn);
}

TEST_F(DuelCarTest, EnemyAimsByTheLeadAndThePunchHistory) {
    struct Case { float playerX, enemyX, history, aim; const char* why; };
    for (const Case& c : {Case{0, 0, 4, 4, "level: the history's mean"}, Case{30, 0, 4, 4.3f, "player leads by 30"},
                          Case{500, 0, 4, 4.5f, "the lead counts half a tile at most"},
                          Case{0, 500, 4, 3.5f, "and the same behind"}, Case{500, 0, 4.8f, 5, "never above 5"},
                          Case{0, 500, 6, 5, "a history of 5 or more aims at 5 whatever the lead"}}) {
        SCOPED_TRACE(c.why);
        // All ten stored punches get the same value, so their mean is that value and the expected
        // aim can be read off the case.
        for (int k = 1; k <= 10; ++k) store.setFloat("punch_" + std::to_string(k), c.history);
        SceneObject* player = engine->createObject("player");
        player->transform().setPosition(Vec3(c.playerX, 1, 4));
        // The player has to be published before the enemy's first frame, as the lead is measured
        // against Vehicle::me.
        Vehicle::me = player;
        PvpCar* enemy = buildDuelCar(Vec3(c.enemyX, 1, 14), "enemy");
        enemy->object().addBehaviour<Enemy>();
        frames(1);
        EXPECT_NEAR(enemy->currentBonus, c.aim, 1e-4);
        sm::destroy(player);
        sm::destroy(&enemy->object());
        frames(1);
    }
}

// ---------------------------------------------------------------- road follower

struct FollowerTest : DuelCarTest {
    // Both are made anew by build() and destroyed by the test at the end of a case; between cases
    // they point to removed objects and must not be used.
    PvpCar* car = nullptr;
    PvpCarFixer* fixer = nullptr;

    // Places a car and its follower at the same x, the follower two to the side at z 6. The wheel
    // offsets of 1 and -1 set its two ground rays one unit either side of x.
    void build(float x) {
        car = buildDuelCar(Vec3(x, 1, 4));
        SceneObject* f = engine->createObject("follower");
        f->transform().setPosition(Vec3(x, 1, 6));
        fixer = f->addBehaviour<PvpCarFixer>();
        fixer->myCar = &car->object();
        fixer->backWheelOffset = 1;
        fixer->frontWheelOffset = -1;
        frames(1);
    }
};

TEST_F(FollowerTest, TwoGroundHitsFitTheFollowerAndAGapKeepsItsLastFit) {
    buildGround(-10, 10);
    buildGround(20, 30);
    struct Case { float x; bool fitted; bool ground; const char* why; };
    // The ground spans -10 to 10 and 20 to 30. At x = 10.5 the rays fall at 9.5 and 11.5, so only
    // one hits; at 15 they fall at 14 and 16, both in the gap. One hit is enough to count as
    // ground but not to fit a slope.
    for (const Case& c : {Case{0, true, true, "both rays on ground: 5 above it, heading +x"},
                          Case{10.5f, false, true, "one ray over the gap: not refitted, still on ground"},
                          Case{15, false, false, "both over the gap"}}) {
        SCOPED_TRACE(c.why);
        build(c.x);
        fixer->SetTransform();
        const Vec3 at = fixer->transform().position();
        // A fitted follower stands at height 5; one that was not refitted keeps the height of 1
        // that build() gave it.
        EXPECT_EQ(std::abs(at.y - 5) < 1e-3f, c.fitted) << at.y;
        if (c.fitted) {
            EXPECT_NEAR(fixer->transform().forward().x, 1, 1e-4) << "forward along the road";
        }
        EXPECT_EQ(car->wheelsHaveGround, c.ground);
        sm::destroy(&car->object());
        sm::destroy(&fixer->object());
        frames(1);
    }
}

// The only ground starts at x = 20 and the car stands at 0, so the wheels find nothing in either
// case and the glove's flag alone decides whether the car lives.
TEST_F(FollowerTest, CarFallsOnlyWithNothingUnderWheelsAndGlove) {
    buildGround(20, 30);
    struct Case { bool gloveGround; bool alive; const char* why; };
    for (const Case& c : {Case{true, true, "the glove stands over a tile or ground"},
                          Case{false, false, "nothing under the car"}}) {
        SCOPED_TRACE(c.why);
        build(0);
        car->gloveHaveGround = c.gloveGround;
        physicsSteps(3);
        EXPECT_EQ(car->alive, c.alive);
        sm::destroy(&car->object());
        sm::destroy(&fixer->object());
        frames(1);
    }
}

TEST_F(FollowerTest, CarRidesAtItsOffsetAndTheRampReachesFullSpeedInOneSecond) {
    buildGround(-10, 100);
    build(0);
    fixer->maxSpeed = 0.3f;
    fixer->Init();
    // The offset is copied once Init() has set it; the car must later ride at exactly this
    // distance from its follower, wherever the road has taken them.
    const Vec3 offset = fixer->offset;
    // The speed climbs for one second, so 1.2 seconds is past the ramp and the speed must stand at
    // maxSpeed.
    seconds(1.2);
    EXPECT_NEAR(fixer->speed, 0.3f, 1e-4);
    physicsSteps(5);
    EXPECT_NEAR(glm::distance(car->transform().position(), fixer->transform().position() - offset), 0, 1e-4);
    EXPECT_GT(car->transform().position().x, 5) << "carried along +x";
}

// ---------------------------------------------------------------- countdown

TEST_F(DuelCarTest, CountdownShowsItsCaptionsAndStartsBothCarsAtGo) {
    SceneObject* host = engine->createObject("countdown");
    auto* cd = host->addBehaviour<CountDown>();
    // Each caption starts inactive, so finding it active later proves that the countdown itself
    // switched it on.
    auto caption = [&](const char* name) {
        SceneObject* o = engine->createObject(name, &host->transform());
        o->setActive(false);
        return Ref<SceneObject>(o);
    };
    cd->ready = caption("ready");
    cd->set = caption("set");
    cd->go = caption("go");
    cd->trafficLight = caption("light");
    cd->trafficLightSprite = cd->trafficLight->addBehaviour<sm::Image>();
    SceneObject* speed = caption("speed").get();
    cd->speedText = speed->addBehaviour<sm::Text>();
    cd->traffics = {asset<sm::Sprite>("traffic_light_0"), asset<sm::Sprite>("traffic_light_1"),
                    asset<sm::Sprite>("traffic_light_2")};
    PvpCar* player = buildDuelCar(Vec3(0, 1, 4), "player");
    Vehicle::me = &player->object();
    PvpCar* enemy = buildDuelCar(Vec3(0, 1, 14), "enemy");
    enemy->object().addBehaviour<Enemy>();
    SceneObject* fixerTemplate = engine->createObject("fixer");
    // The enemy takes its follower from this template only at go. Until then myFixer is empty,
    // which the 1.9 s step relies on.
    fixerTemplate->addBehaviour<PvpCarFixer>()->maxSpeed = 0.25f;
    engine->makeTemplate(*fixerTemplate);
    enemy->pvpFixerPrefab = fixerTemplate;
    frames(1);
    player->Init();
    // The times count from Init() and must rise, because the loop below plays only the difference
    // to the step before: 0.3 s, then 0.8 - 0.3 = 0.5 s, and so on.
    struct Step { double at; const char* what; std::function<bool()> holds; };
    const std::vector<Step> steps = {
        {0.3, "ready popped in", [&] { return cd->ready->activeSelf() && cd->ready->transform().localScale().x > 0.99f; }},
        {0.8, "ready gone", [&] { return !cd->ready->activeSelf(); }},
        {1.3, "set shown with the amber face", [&] { return cd->set->activeSelf() && cd->trafficLightSprite->sprite == cd->traffics[1]; }},
        {1.9, "no car started yet", [&] { return !player->initSuccess && !enemy->myFixer; }},
        {2.1, "go: the player's car joins, the enemy gets its follower",
         [&] { return player->initSuccess && player->jumpAvailable && enemy->myFixer && cd->trafficLightSprite->sprite == cd->traffics[2]; }},
        {3.3, "go and the light gone", [&] { return !cd->go->activeSelf() && !cd->trafficLight->activeSelf(); }},
        {3.8, "the speed read-out stays", [&] { return speed->activeSelf() && cd->speedText->text == "SPEED: 0km/h"; }}};
    double now = 0;
    for (const Step& s : steps) {
        seconds(s.at - now);
        now = s.at;
        EXPECT_TRUE(s.holds()) << s.what;
    }
}

// The label shares the screen with the panels and has to hide under each of them without losing
// its place. First a panel is open before the label's timer runs out, then each panel in turn is
// opened and shut over a label already showing.
TEST_F(DuelCarTest, SpeedLabelGivesWayToEveryPanelOverTheRaceAndComesBackAfterIt) {
    SceneObject* host = engine->createObject("countdown");
    auto* cd = host->addBehaviour<CountDown>();
    SceneObject* speed = engine->createObject("speed", &host->transform());
    speed->setActive(false);
    cd->speedText = speed->addBehaviour<sm::Text>();
    const auto panel = [&](Ref<SceneObject>& field, const char* name) {
        field = engine->createObject(name);
        field->setActive(false);
    };
    panel(scr->winPVP_UI_canvas, "win");
    panel(scr->losePVP_UI_canvas, "lose");
    panel(scr->leaderboardCanvas, "ranking");
    panel(scr->shop_canvas, "shop");
    // The label has two switches: its own timer activates the object, while an open panel turns
    // off only the text behaviour. It is on screen just when both are on, so neither check alone
    // would do.
    const auto drawn = [&] { return speed->activeInHierarchy() && cd->speedText->enabled(); };
    frames(1);

    // A car that never stood on two wheels has lost before the label pops in: it never shows.
    scr->losePVP_UI_canvas->setActive(true);
    cd->Init();
    bool flashed = false;
    // 300 frames, five seconds, outlast the timer. The label is checked after every frame because
    // a single visible frame would be lost in a check at the end.
    for (int f = 0; f < 5 * 60; ++f) {
        frames(1);
        flashed = flashed || drawn();
    }
    EXPECT_TRUE(speed->activeSelf()) << "popped in on its own timer";
    EXPECT_FALSE(flashed) << "not even for the frame it popped in";
    scr->losePVP_UI_canvas->setActive(false);
    frames(1);
    EXPECT_TRUE(drawn()) << "back over the race";

    // A pointer to member names the panel's field, so one loop can open and shut four different
    // fields of the same object.
    struct Case { Ref<SceneObject> CAMERA_OBJECT::*field; const char* why; };
    for (const Case& c : {Case{&CAMERA_OBJECT::winPVP_UI_canvas, "the win panel with its claim"},
                          Case{&CAMERA_OBJECT::losePVP_UI_canvas, "the lose panel"},
                          Case{&CAMERA_OBJECT::leaderboardCanvas, "the ranking board after the claim"},
                          Case{&CAMERA_OBJECT::shop_canvas, "a full panel"}}) {
        SCOPED_TRACE(c.why);
        (scr->*c.field)->setActive(true);
        frames(1);
        EXPECT_FALSE(drawn());
        (scr->*c.field)->setActive(false);
        frames(1);
        EXPECT_TRUE(drawn());
    }
}

// The speed is shown times 100. 0.345 gives 34.5 and 0.355 gives 35.5, and both go to the even
// neighbour, 34 and 36; rounding halves up would show 35 for the first.
TEST(CountDownLabel, SpeedRoundsHalvesToEven) {
    struct Case { float speed; const char* text; };
    for (const Case& c : {Case{0, "SPEED: 0km/h"}, Case{0.25f, "SPEED: 25km/h"}, Case{0.345f, "SPEED: 34km/h"},
                          Case{0.355f, "SPEED: 36km/h"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CountDown::SpeedLabel(c.speed), c.text);
    }
}

// ---------------------------------------------------------------- tutorial and taps

TEST_F(DuelCarTest, TutorialTriggerArmsOnlyOnThePlayersLane) {
    struct Case { float z; bool armed; const char* why; };
    for (const Case& c : {Case{4, true, "player's lane"}, Case{14, false, "enemy's lane: removes itself"}}) {
        SCOPED_TRACE(c.why);
        // The flag is static and outlives the trigger: without this reset the first case's true
        // would still be there for the enemy's lane.
        PvpTutorTrigger::TUTOR_ACTIVE = false;
        SceneObject* t = engine->createObject("trigger");
        t->transform().setPosition(Vec3(30, 0, c.z));
        t->addBehaviour<PvpTutorTrigger>();
        frames(2);
        EXPECT_EQ(PvpTutorTrigger::TUTOR_ACTIVE, c.armed);
        EXPECT_EQ(t->getBehaviour<PvpTutorTrigger>() != nullptr, c.armed);
        sm::destroy(t);
        frames(1);
    }
}

// A tap punches when the car may jump and either no tutorial is active or the cars are held. It
// also completes the tutorial's tap whenever the cars are held, even if the tutorial is no longer
// active, so that they are let go.
TEST_F(DuelCarTest, DuelTapsPunchOnlyWhenTheTutorialAllows) {
    struct Case { bool ready, tutor, stopped, punches, completes; const char* why; };
    for (const Case& c : {Case{true, false, false, true, false, "no tutorial: every tap punches"},
                          Case{false, false, false, false, false, "before go taps do nothing"},
                          Case{true, true, false, false, false, "tutorial, cars not held yet"},
                          Case{true, true, true, true, true, "tutorial holding the cars"},
                          Case{true, false, true, true, true, "held after the enemy's jump ended the tutorial"}}) {
        SCOPED_TRACE(c.why);
        PvpCar* player = buildDuelCar(Vec3(0, 1, 4));
        player->jumpAvailable = c.ready;
        Vehicle::me = &player->object();
        // These flags are static, so every case sets all of them and inherits nothing from the one
        // before.
        PvpTutorTrigger::TUTOR_ACTIVE = c.tutor;
        PvpTutorTrigger::TIME_STOPPED = c.stopped;
        PvpTutorTrigger::TAP_COMPLETED = false;
        Vehicle::gloves_enabled_down = false;
        SceneObject* input = engine->createObject("input");
        input->addBehaviour<InputManager>()->DuelTap();
        EXPECT_EQ(Vehicle::gloves_enabled_down, c.punches);
        EXPECT_EQ(PvpTutorTrigger::TAP_COMPLETED, c.completes);
        sm::destroy(input);
        sm::destroy(&player->object());
        frames(1);
    }
}

// Plays the tutorial's hold from the slowdown to the release with the player's car alone. The
// follower and initSuccess are set by hand, which spares the test the countdown.
TEST_F(DuelCarTest, TutorialHoldsBothCarsAtTheTriggerAndLetsGoAfterTheTap) {
    PvpCar* player = buildDuelCar(Vec3(0, 1, 4), "player");
    Vehicle::me = &player->object();
    SceneObject* f = engine->createObject("follower");
    player->myFixer = f->addBehaviour<PvpCarFixer>();
    player->myFixer->maxSpeed = 0.3f;
    player->initSuccess = true;
    SceneObject* t = engine->createObject("trigger");
    t->transform().setPosition(Vec3(10, 0, 4));
    t->addBehaviour<PvpTutorTrigger>();
    frames(1);
    // With r = 0.5 the follower runs at half its top speed, 0.3 × 0.5 = 0.15.
    player->glovePosLive = 8.5f; // 1.5 before the trigger: r = 0.5
    frames(1);
    EXPECT_TRUE(PvpTutorTrigger::TIME_STOPPED);
    EXPECT_NEAR(player->myFixer->speed, 0.15f, 1e-5);
    // Stands in for the player's tap, which InputManager::DuelTap would report through the same
    // flag.
    PvpTutorTrigger::TAP_COMPLETED = true;
    frames(2);
    EXPECT_FALSE(PvpTutorTrigger::TIME_STOPPED);
    EXPECT_FALSE(t->getBehaviour<PvpTutorTrigger>()) << "the trigger is done";
}

// ---------------------------------------------------------------- duel offer

TEST_F(DuelCarTest, OfferButtonsFollowWhereTheOfferCameFrom) {
    struct Case { bool accept, offered, mark, panelShut; const char* why; };
    for (const Case& c : {Case{true, false, false, false, "accept after a win: no ad mark"},
                          Case{true, true, true, false, "accept from the drawing screen: the ad mark shows"},
                          Case{false, true, false, true, "decline from the drawing screen: back to drawing"}}) {
        SCOPED_TRACE(c.why);
        FeatureButton::callOffer = c.offered;
        SceneObject* panel = engine->createObject("PVP_UI_canvas");
        scr->PVP_UI_canvas = panel;
        SceneObject* b = engine->createObject("button", &panel->transform());
        SceneObject* mark = engine->createObject("ad_mark", &b->transform());
        mark->setActive(false);
        auto* impact = b->addBehaviour<ButtonImpact>();
        auto* button = b->addBehaviour<DuelButton>();
        button->accept = c.accept;
        button->not_accept = !c.accept;
        frames(1);
        EXPECT_EQ(mark->activeSelf(), c.mark);
        if (!c.accept) {
            // Raises the flag a finished press leaves on the button. DuelButton must act on it and
            // lower it within one frame, or the same press would count again.
            impact->tap_completed = true;
            frames(1);
            EXPECT_FALSE(impact->tap_completed) << "the tap is consumed";
            EXPECT_FALSE(FeatureButton::callOffer);
            EXPECT_EQ(!panel->activeSelf(), c.panelShut);
        }
        sm::destroy(panel);
        frames(1);
    }
}

// ---------------------------------------------------------------- bad input

TEST_F(DuelCarTest, DuelWithoutAnEnemyOrWheelsStillStarts) {
    SceneObject* spawner = engine->createObject("spawner");
    spawner->addBehaviour<CarSpawner>(); // no car templates
    frames(1);
    EXPECT_FALSE(Enemy::me);
    SceneObject* fixerTemplate = engine->createObject("fixer");
    fixerTemplate->addBehaviour<PvpCarFixer>();
    engine->makeTemplate(*fixerTemplate);
    PvpCar* player = buildDuelCar(Vec3(0, 1, 4), "player");
    player->object().addBehaviour<Vehicle>(); // a vehicle without wheels
    Vehicle::me = &player->object();
    player->pvpFixerPrefab = fixerTemplate;
    frames(1);
    player->ChangeCarToPVP();
    frames(2);
    EXPECT_TRUE(player->initSuccess);
    EXPECT_EQ(player->backWheelOffset, 0);
    EXPECT_EQ(player->frontWheelOffset, 0);
    ASSERT_TRUE(player->myFixer);
    // The car is at z 4, so two to the side is z 6, the same place FollowerTest gives its
    // follower.
    EXPECT_NEAR(glm::distance(player->myFixer->transform().position(), Vec3(0, 1, 6)), 0, 1e-4)
        << "the follower stands at the car, two to the side";
}

// The attempt number counts from 1 and the list from 0, so attempt 7 takes entry 6. With 18 cars
// attempt 19 wraps to entry 0, the first car again.
TEST_F(DuelCarTest, SpawnerPutsTheAttemptsCarOnTheEnemyLane) {
    struct Case { int attempt; const char* car; const char* why; };
    for (const Case& c : {Case{1, "enemy_car_1", "first attempt"}, Case{19, "enemy_car_1", "wraps after 18"},
                          Case{7, "enemy_car_7", "seventh"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("levelPVPattempt", c.attempt);
        SceneObject* spawner = engine->createObject("spawner");
        spawner->setActive(false); // the spawner acts on creation: the list first
        spawner->transform().setPosition(Vec3(-3, 0.77f, 14));
        auto* s = spawner->addBehaviour<CarSpawner>();
        for (int i = 1; i <= 18; ++i) s->cars.push_back(templ("enemy_car_" + std::to_string(i)));
        spawner->setActive(true);
        frames(1);
        // Enemy::me is read through in the checks below, so an empty one has to end the test here.
        ASSERT_TRUE(Enemy::me);
        EXPECT_EQ(Enemy::me->name(), c.car);
        EXPECT_TRUE(Enemy::me->getBehaviour<PvpCar>()->initSuccess);
        EXPECT_TRUE(Enemy::me->getBehaviourInChildren<Glove>()) << "every enemy car punches";
        sm::destroy(Enemy::me.get());
        frames(1);
    }
}

} // namespace
} // namespace game::test
