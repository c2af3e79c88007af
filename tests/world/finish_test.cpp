// The finish: where its tiles are laid, and who reaches them first.
#include "world_fixture.h"

#include "duel/enemy.h"
#include "platform/physics/box_collider.h"
#include "world/finish_tile.h"

#include <cmath>

namespace game::test {
namespace {

// Every test here starts with a LevelManager whose shift is ten units in z. That number reappears
// in the expectations: a tile at z 4 has its duel copy at z 14.
struct FinishTest : WorldTest {
    SceneObject* levelManager = nullptr;

    void SetUp() override {
        levelManager = engine->createObject("LevelManager");
        levelManager->addBehaviour<LevelManager>()->shift = Vec3(0, 0, 10);
    }
    // The size goes to the collider and the transform keeps its scale, so lengths given here are
    // world units. The tag is a parameter because the finish accepts only road tagged "ground";
    // the "Untagged" case relies on this to get no tile.
    SceneObject* ground(Vec3 at, Vec3 size, Vec3 eulerDegrees = Vec3(0), const char* tag = "ground") {
        SceneObject* g = engine->createObject("ground");
        g->setTag(tag);
        g->transform().setPosition(at);
        g->transform().setEulerAngles(eulerDegrees);
        g->addBehaviour<sm::BoxCollider>()->setSize(size);
        return g;
    }
    std::vector<SceneObject*> tiles() const { return named("finish_tile"); }
};

TEST_F(FinishTest, TilesAreLaidOnTheGroundAtTheFinish) {
    struct Tile {
        Vec3 at;
        float zDegrees;
    };
    // An empty expect list means that no tile may be laid. Otherwise its order matters, since the
    // tiles found are compared with it index by index.
    struct Case {
        bool horizontal, duel;
        const char* groundTag;
        std::vector<Tile> expect;
        const char* why;
    };
    const Case cases[] = {
        {true, false, "ground", {{{10, 0.5f, 4}, 10}}, "on the road under the finish, turned like the road"},
        {true,
         true,
         "ground",
         {{{10, 0.5f, 4}, 10}, {{10, 0.5f, 14}, 10}},
         "a horizontal duel: once more at the shift"},
        {true, false, "Untagged", {}, "no road under the finish: no tile"},
        {false, false, "ground", {{{15, 3, 4}, 90}, {{5, 3, 4}, 270}}, "vertical: one on each side wall"},
        {false, true, "ground", {{{15, 3, 4}, 90}, {{5, 3, 4}, 270}}, "vertical duel: never a copy"},
    };
    // The scene is emptied first, then the duel flag, camera, orientation and ground are set up,
    // and the finish comes last. No frame runs between creating the finish and counting tiles, so
    // all that decides the layout must be in place before it is instantiated.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->unloadSceneObjects();
        LevelManager::PVP = c.duel;
        buildCamera();
        scr->horizontal = c.horizontal;
        if (c.horizontal) {
            // A slab turned 10 degrees about z whose top passes through (10, 0.5).
            const float a = glm::radians(10.0f);
            // The slab is 1 thick, so its top lies 0.5 from its centre along the turned up axis
            // (-sin a, cos a). Stepping back by that much puts the centre at about (10.087,
            // 0.008), and the top then passes through (10, 0.5), where the tile is expected.
            ground(Vec3(10 + 0.5f * std::sin(a), 0.5f - 0.5f * std::cos(a), 4), Vec3(6, 1, 5), Vec3(0, 0, 10),
                   c.groundTag);
        } else {
            // The walls are 1 thick, so centres at 4.5 and 15.5 put their inner faces at x 5 and x
            // 15, five units either side of the finish at x 10.
            ground(Vec3(4.5f, 3, 4), Vec3(1, 20, 5), Vec3(0), c.groundTag);
            ground(Vec3(15.5f, 3, 4), Vec3(1, 20, 5), Vec3(0), c.groundTag);
        }
        SceneObject* finish = sm::instantiate(*templ("world_finish"), Vec3(10, 3, 4), Quat{1, 0, 0, 0});
        EXPECT_EQ(scr->finish.get(), finish);
        auto laid = tiles();
        // The size has to be asserted, because the loop below indexes expect by the number of
        // tiles found.
        ASSERT_EQ(laid.size(), c.expect.size());
        for (size_t i = 0; i < laid.size(); ++i) {
            EXPECT_NEAR(glm::distance(laid[i]->transform().position(), c.expect[i].at), 0, 1e-3) << i;
            const Quat want = sm::quatFromEuler(Vec3(0, 0, c.expect[i].zDegrees));
            // A quaternion and its negative are the same rotation, hence the absolute value: a dot
            // product of -1 matches as well as 1.
            EXPECT_NEAR(std::abs(glm::dot(laid[i]->transform().rotation(), want)), 1, 1e-4) << i;
        }
    }
}

// The player runs in the lane at z 4 and the enemy in the one at z 14, each with a finish tile at
// x 20. Tests move them with place() and read the outcome from the scene script's flags and from
// fired().
struct FinishTileTest : FinishTest {
    SceneObject* car = nullptr;
    SceneObject* enemy = nullptr;
    SceneObject* mine = nullptr;   // the player's finish tile
    SceneObject* theirs = nullptr; // the enemy's

    void SetUp() override {
        FinishTest::SetUp();
        buildCamera();
        buildSound();
        car = engine->createObject("car");
        // The car has no Vehicle behaviour; this static pointer alone marks it as the player.
        Vehicle::me = car;
        enemy = engine->createObject("enemy");
        enemy->addBehaviour<Enemy>();
        layTiles();
        Vehicle::STATUS = "play";
        frames(1);
    }
    void layTiles() {
        mine = sm::instantiate(*templ("world_finish_tile"), Vec3(20, 0.25f, 4), Quat{1, 0, 0, 0});
        theirs = sm::instantiate(*templ("world_finish_tile"), Vec3(20, 0.25f, 14), Quat{1, 0, 0, 0});
    }
    // A tile that has fired stays in the scene without its FinishTile behaviour and with its
    // effect child switched on. Both signs are required.
    static bool fired(SceneObject* tile) {
        return !tile->getBehaviour<FinishTile>() && tile->findChild("vfx")->activeSelf();
    }
    // The lane follows from who is moved. The frame after the move gives the tiles a chance to see
    // the new position, so the result can be checked as soon as this returns.
    void place(SceneObject* who, float x, float y = 0.5f) {
        who->transform().setPosition(Vec3(x, y, who == car ? 4.0f : 14.0f));
        frames(1);
    }
};

TEST_F(FinishTileTest, WhoeverComesFirstKeepsIt) {
    struct Case {
        bool playerFirst;
        bool expectPlayerFirst, expectEnemyFirst;
        const char* why;
    };
    for (const Case& c :
         {Case{true, true, false, "the player first: the enemy's flag is never set"},
          Case{false, false, true, "the enemy first: the player still wins the level, not the race"}}) {
        SCOPED_TRACE(c.why);
        scr->playerFirst = scr->enemyFirst = false;
        scr->GAME_OVER = false;
        Vehicle::STATUS = "play";
        place(car, 0);
        place(enemy, 0);
        // At 19.5 the runner is half a unit short of the tile at 20, inside the one-unit reach.
        place(c.playerFirst ? car : enemy, 19.5f);
        EXPECT_TRUE(fired(c.playerFirst ? mine : theirs));
        EXPECT_FALSE(fired(c.playerFirst ? theirs : mine));
        // The flags are read only after both have arrived, which shows that the later arrival
        // leaves the earlier result alone.
        place(c.playerFirst ? enemy : car, 19.5f);
        EXPECT_EQ(scr->playerFirst, c.expectPlayerFirst);
        EXPECT_EQ(scr->enemyFirst, c.expectEnemyFirst);
        EXPECT_EQ(Vehicle::STATUS, "win");
        EXPECT_TRUE(fired(mine) && fired(theirs)) << "each tile fired and removed its behaviour";
        layTiles();
    }
}

TEST_F(FinishTileTest, ReachedWithinOneUnitWhileDrivingOnly) {
    struct Case {
        const char* status;
        float x;
        bool reached;
        const char* why;
    };
    // All three cases share one tile and GAME_OVER is not reset between them, so the case that
    // reaches the tile has to come last.
    for (const Case& c : {Case{"play", 19, false, "exactly one unit away is not there yet"},
                          Case{"draw", 20, false, "only while driving"},
                          Case{"play", 20.9f, true, "just past the tile still counts"}}) {
        SCOPED_TRACE(c.why);
        Vehicle::STATUS = c.status;
        place(car, c.x);
        EXPECT_EQ(scr->GAME_OVER, c.reached);
    }
    EXPECT_EQ(cues("finish_splash"), 1);
    EXPECT_EQ(played(HapticPreset::mediumImpact), 1);
    place(car, 0);
    place(car, 20);
    EXPECT_EQ(cues("finish_splash"), 1) << "each tile fires once";
}

TEST_F(FinishTileTest, VerticalLevelsTestHeightAndIgnoreTheEnemy) {
    // The car is lifted without running a frame. At height 50 it is far from the tile at 0.25, so
    // it cannot finish during the enemy's frame below.
    car->transform().setPosition(Vec3(0, 50, 4));
    scr->horizontal = false;
    place(enemy, 20, 0.25f);
    EXPECT_FALSE(scr->enemyFirst) << "no enemy tile on a vertical level";
    place(car, 20, 5);
    EXPECT_FALSE(scr->GAME_OVER) << "level with the tile in x, far in y";
    // Now x is 20 units off but the height differs by only 0.5, so on a vertical level height
    // alone decides.
    place(car, 0, 0.75f);
    EXPECT_TRUE(scr->GAME_OVER);
}

} // namespace
} // namespace game::test
