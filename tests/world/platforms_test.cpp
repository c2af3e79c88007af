// Moving platforms, the duel's jump platform and the win panel's multiplier arrow.
#include "world_fixture.h"

#include "duel/pvp_tutor_trigger.h"
#include "platform/render/text.h"
#include "world/jump_plat_placer.h"
#include "world/jump_plat_tile.h"
#include "world/mover.h"
#include "world/multiply_arrow.h"

#include <cmath>

namespace game::test {
namespace {

// Base for the movers, the jump platform and the multiplier arrow. Camera and sound are built
// first, as the tile tests count cues, and one frame passes before a test adds its own objects.
struct PlatformTest : WorldTest {
    void SetUp() override {
        buildCamera();
        buildSound();
        frames(1);
    }
};

// ---------------------------------------------------------------- movers

TEST_F(PlatformTest, MoverStepsToItsLimitsAndRests) {
    using D = Mover::Direction;
    // The last two values are the expected state: where the object stands after the given number
    // of ticks and which way the mover is then heading.
    struct Case {
        D direction;
        Vec3 start;
        float lower, upper, speed;
        int ticks;
        Vec3 at;
        D after;
        const char* why;
    };
    // The limit test is strict. With steps of 0.25 from 0, the fourth tick lands on 1 and the
    // mover keeps its direction; the fifth would reach 1.25, so it is clamped to 1 and the mover
    // rests. Leftwards, six steps of 0.5 go from 5 to 2 and the seventh triggers the rest.
    for (
        const Case& c :
        {Case{
             D::up, {0, 0, 4}, 0, 1, 0.25f, 4, {0, 1, 4}, D::up, "reaching the limit exactly is not past it"},
         Case{
             D::up, {0, 0, 4}, 0, 1, 0.25f, 5, {0, 1, 4}, D::pause, "past the upper limit: clamped, resting"},
         Case{D::down, {0, 1, 4}, 0, 1, 0.25f, 2, {0, 0.5f, 4}, D::down, "going down"},
         Case{D::down, {0, 1, 4}, 0, 1, 0.25f, 5, {0, 0, 4}, D::pause, "past the lower limit"},
         Case{D::left, {5, 2, 4}, 2, 5, 0.5f, 7, {2, 2, 4}, D::pause, "left: x against the lower limit"},
         Case{D::right, {2, 2, 4}, 2, 5, 0.5f, 3, {3.5f, 2, 4}, D::right, "right"},
         Case{D::right, {2, 2, 4}, 2, 5, 0.5f, 7, {5, 2, 4}, D::pause, "right: x against the upper limit"},
         Case{D::up,
              {0, 0, 4},
              0,
              1,
              5,
              1,
              {0, 1, 4},
              D::pause,
              "a step longer than the range clamps at once"},
         Case{D::pause, {0, 0.5f, 4}, 0, 1, 0.25f, 3, {0, 0.5f, 4}, D::pause, "resting: nothing moves"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* moved = engine->createObject("moved");
        moved->transform().setPosition(c.start);
        // The mover sits on an object of its own and moves another one through theObject.
        auto* mover = engine->createObject("mover")->addBehaviour<Mover>();
        mover->theObject = moved;
        mover->direction = c.direction;
        mover->lowerLimit = c.lower;
        mover->upperLimit = c.upper;
        mover->speed = c.speed;
        // Disabling keeps the engine from adding ticks of its own, so the number of steps is
        // exactly c.ticks.
        mover->setEnabled(false); // ticked by hand
        for (int i = 0; i < c.ticks; ++i)
            mover->physicsTick();
        // Exact comparison works because steps of 0.25 and 0.5 add up without rounding in binary
        // floating point, and clamping writes the limit itself.
        EXPECT_EQ(moved->transform().position(), c.at);
        EXPECT_EQ(mover->direction, c.after);
    }
}

TEST_F(PlatformTest, MoverRestsThenComesBackOnItsBody) {
    SceneObject* m = sm::instantiate(*templ("world_mover"), Vec3(10, 0, 4), Quat{1, 0, 0, 0});
    auto* mover = m->getBehaviour<Mover>();
    mover->lowerLimit = 0;
    mover->upperLimit = 2;
    mover->speed = 0.1f;
    // The times below follow from this. The climb of 2 units takes about 0.4 s, so the rest lasts
    // until about 1.4 s: the check at 1.0 s falls inside it and the one at 1.6 s finds the
    // platform on its way down.
    mover->pause_lenght = 1;
    SceneObject* platform = mover->theObject.get();
    // The template has to supply both the platform and its rigid body, since the test goes on to
    // read the platform's position directly.
    ASSERT_TRUE(platform && platform->getBehaviour<sm::RigidBody>());
    seconds(0.5); // 25 steps of 0.1: at the limit after about 20
    EXPECT_NEAR(platform->transform().position().y, 2, 1e-4);
    EXPECT_EQ(mover->direction, Mover::Direction::pause);
    seconds(0.5);
    EXPECT_NEAR(platform->transform().position().y, 2, 1e-4) << "resting for pause_lenght";
    seconds(0.6);
    EXPECT_EQ(mover->direction, Mover::Direction::down);
    EXPECT_LT(platform->transform().position().y, 2);
    EXPECT_EQ(platform->transform().position().x, 10) << "only the moving axis changes";
}

// ---------------------------------------------------------------- jump platform

TEST_F(PlatformTest, JumpPlatformTemplateNumbersItsTiles) {
    // This reads the template itself, not a copy, so it checks the values that every platform made
    // from it starts with.
    SceneObject* plat = templ("world_jump_plat");
    float lastX = -1;
    for (int i = 0; i < 5; ++i) {
        SceneObject& tile = plat->transform().child(static_cast<size_t>(i)).object();
        SCOPED_TRACE(tile.name());
        EXPECT_EQ(tile.tag(), "jumpPlat");
        auto* t = tile.getBehaviour<JumpPlatTile>();
        ASSERT_TRUE(t && t->myRend && t->myText && t->center);
        // Child indices count from 0 and tile numbers from 1, so child 0 carries ID 1 and shows
        // "1".
        EXPECT_EQ(t->myID, i + 1);
        EXPECT_EQ(t->myText->text, std::to_string(i + 1));
        EXPECT_EQ(t->center->transform().position(), tile.transform().position())
            << "the centre at the pivot";
        EXPECT_GT(tile.transform().position().x, lastX) << "numbered toward the pit";
        lastX = tile.transform().position().x;
    }
}

TEST_F(PlatformTest, JumpPlatformIsPlacedForTheRoadLook) {
    struct Case {
        bool classic;
        int childID;
        Vec3 at;
        Vec3 scale;
        std::vector<std::string> trigger;
        const char* why;
    };
    // A childID of -1 selects no tile, so no tutorial trigger is added. With 2 the third child
    // gets it, which is named "tile_3" because names count from 1. The colour look adds 0.35 to
    // the placer's height of 1 and flattens the platform to 0.7.
    for (const Case& c : {Case{true, -1, {30, 1, 4}, {1, 1, 1}, {}, "classic: on the placer, no tutorial"},
                          Case{false,
                               2,
                               {30, 1.35f, 4},
                               {1, 0.7f, 1},
                               {"tile_3"},
                               "colour: higher and flatter; child 2 triggers"}}) {
        SCOPED_TRACE(c.why);
        WorldGeneration::classic = c.classic;
        SceneObject* placer = engine->createObject("placer");
        placer->transform().setPosition(Vec3(30, 1, 4));
        placer->transform().setEulerAngles(Vec3(0, 0, 5));
        // The ID has to be set before the frame below, as that is when the placer creates the
        // platform.
        placer->addBehaviour<JumpPlatPlacer>()->childID = c.childID;
        frames(1);
        auto plats = named("jump_plat");
        ASSERT_EQ(plats.size(), 1u);
        EXPECT_NEAR(glm::distance(plats[0]->transform().position(), c.at), 0, 1e-5);
        EXPECT_EQ(plats[0]->transform().localScale(), c.scale);
        EXPECT_NEAR(std::abs(glm::dot(plats[0]->transform().rotation(), placer->transform().rotation())), 1,
                    1e-5);
        std::vector<std::string> triggered;
        // Names are gathered from all the children, so a trigger on a wrong or an additional tile
        // fails the comparison too.
        for (Transform* child : plats[0]->transform().children())
            if (child->object().getBehaviour<PvpTutorTrigger>()) triggered.push_back(child->object().name());
        EXPECT_EQ(triggered, c.trigger);
        // Both must go before the next case: a platform left behind would make named("jump_plat")
        // return two.
        sm::destroy(plats[0]);
        sm::destroy(placer);
        frames(1);
    }
}

TEST_F(PlatformTest, JumpTilesLightPutOutAndBlink) {
    SceneObject* plat = sm::instantiate(*templ("world_jump_plat"), Vec3(0, 0, 4), Quat{1, 0, 0, 0});
    frames(1);
    auto* tile = plat->transform().child(0).object().getBehaviour<JumpPlatTile>();
    sm::Material& m = tile->myRend->ownMaterial();
    // The tile stores its colour on its first frame, so this copy is only valid after the frame
    // above.
    const sm::Color own = tile->myColor;
    EXPECT_EQ(m.color, own) << "remembered on the first frame";
    tile->HighLight();
    // Lighting takes each channel halfway to white: 0.4 would become 0.7.
    EXPECT_EQ(m.color, (sm::Color{(own.r + 1) / 2, (own.g + 1) / 2, (own.b + 1) / 2, 1}));
    EXPECT_EQ(cues("attached"), 1);
    // Cues are limited to one per frame. Without this frame that limit alone could hide a second
    // cue, and the check would not show that a lit tile refuses to light again.
    frames(1);
    tile->HighLight();
    EXPECT_EQ(cues("attached"), 1) << "lit once until put out";
    tile->Deactivate();
    EXPECT_EQ(m.color, own);
    // Putting out a tile that is already dark must leave its colour unchanged.
    tile->Deactivate();
    EXPECT_EQ(m.color, own);
    // A blink turns the tile fully white, emission included, yet does not count as highlighted.
    tile->Blink();
    EXPECT_FALSE(tile->highlighted);
    EXPECT_EQ(m.color, (sm::Color{1, 1, 1, 1}));
    EXPECT_EQ(m.getColor("_EmissionColor"), (sm::Color{1, 1, 1, 1}));
    // The enemy's platform lights silently.
    SceneObject* theirs = sm::instantiate(*templ("world_jump_plat"), Vec3(0, 0, 14), Quat{1, 0, 0, 0});
    frames(1);
    // The cue total stays at the 1 reached by the player's tile, although a frame has passed and a
    // new cue would have been free to play.
    theirs->transform().child(1).object().getBehaviour<JumpPlatTile>()->HighLight();
    EXPECT_EQ(cues("attached"), 1);
}

// ---------------------------------------------------------------- multiplier arrow

struct ArrowTest : PlatformTest {
    MultiplyArrow* arrow = nullptr;
    std::vector<sm::Text*> labels;
    sm::Text* coins = nullptr;
    const sm::Color gold{1, 0.8f, 0, 1};

    // The arrow is driven by hand and writes to five labels and a coin text. By index the labels
    // stand for x2, x3, x5, x3 and x2. Seven coins give 14, 21 or 35, so the text alone tells
    // which multiplier was used.
    void SetUp() override {
        PlatformTest::SetUp();
        SceneObject* o = engine->createObject("arrow");
        arrow = o->addBehaviour<MultiplyArrow>();
        arrow->setEnabled(false); // ticked by hand
        for (int i = 0; i < 5; ++i) {
            labels.push_back(engine->createObject("x")->addBehaviour<sm::Text>());
            arrow->texts.push_back(labels.back());
        }
        coins = engine->createObject("coins")->addBehaviour<sm::Text>();
        arrow->getText = coins;
        arrow->textColor = gold;
        scr->coins_collected = 7;
    }
};

TEST_F(ArrowTest, ZoneUnderTheArrowChoosesTheMultiplier) {
    struct Case {
        float angle;
        int bonus;
        int label;
        const char* why;
    };
    // Each boundary belongs to the zone below it. Above 12.6 is label 0, from there down to just
    // above 4.6 label 1, down to just above -4.6 label 2, down to just above -12.6 label 3, and
    // the rest label 4. So 12.6 itself already pays x3 and -4.6 has left the x5 zone.
    for (const Case& c : {Case{12.6f, 3, 1, "exactly 12.6 shows x3"},
                          Case{12.61f, 2, 0, "above 12.6 shows x2"}, Case{4.6f, 5, 2, "exactly 4.6 shows x5"},
                          Case{0, 5, 2, "the middle"}, Case{-4.6f, 3, 3, "exactly -4.6 shows x3"},
                          Case{-12.6f, 2, 4, "exactly -12.6 shows x2"}, Case{-20, 2, 4, "the far end"}}) {
        SCOPED_TRACE(c.why);
        // With no speed the tick leaves the angle alone, so the zone is chosen for exactly the
        // angle of the case.
        arrow->speed = 0;
        arrow->current_angle = c.angle;
        arrow->physicsTick();
        EXPECT_EQ(arrow->current_bonus, c.bonus);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(labels[static_cast<size_t>(i)]->color, i == c.label ? gold : (sm::Color{1, 1, 1, 1}))
                << i;
        EXPECT_EQ(coins->text, std::to_string(7 * c.bonus));
    }
}

TEST_F(ArrowTest, SwingsBetweenTheEndsAndStopsWhenFrozen) {
    struct Case {
        float angle, speed, after, speedAfter;
        const char* why;
    };
    // The turn happens before the step: at 20.5 with speed 1 the speed becomes -1 and the same
    // tick moves to 19.5. The third case shows that the direction is set, not flipped; flipping
    // would send an arrow already returning from 20.5 out to 21.5.
    for (const Case& c : {Case{10, 1, 11, 1, "swinging up"}, Case{20.5f, 1, 19.5f, -1, "past 20: turns back"},
                          Case{20.5f, -1, 19.5f, -1, "already on its way back"},
                          Case{-20.5f, -1, -19.5f, 1, "past -20: turns back"}}) {
        SCOPED_TRACE(c.why);
        arrow->current_angle = c.angle;
        arrow->speed = c.speed;
        arrow->physicsTick();
        EXPECT_FLOAT_EQ(arrow->current_angle, c.after);
        EXPECT_EQ(arrow->speed, c.speedAfter);
        const Quat want = glm::angleAxis(glm::radians(c.after), Vec3(0, 0, 1));
        EXPECT_NEAR(std::abs(glm::dot(arrow->transform().localRotation(), want)), 1, 1e-5);
    }
    // The last case left the arrow at -19.5 with speed 1, so a tick that still moved it would give
    // -18.5.
    arrow->moving = false;
    arrow->physicsTick();
    EXPECT_FLOAT_EQ(arrow->current_angle, -19.5f) << "frozen once the ad is shown";
}

} // namespace
} // namespace game::test
