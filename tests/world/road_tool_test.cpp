// The road tool laying a road by keys and generating one, the road track files it writes, and the
// test tools. The tool works on the world's real tile templates in the scratch content.
#include "world/world_fixture.h"

#include "platform/input.h"
#include "platform/physics/box_collider.h"
#include "platform/render/image.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "world/coin.h"
#include "world/color_changer.h"
#include "duel/world_limits.h"
#include "world/level_editor.h"
#include "world/placement_helpers.h"
#include "world/road_track.h"
#include "world/test_levels.h"
#include "world/tile_script.h"

#include <array>
#include <fstream>
#include <optional>
#include <set>

namespace game::test {

// Fixture for the road tool tests. buildTool puts a Level_editor on a fresh road object, key and
// hold feed it input events, and tiles, joint and pieces read the result back from the road's
// object tree by child name rather than from the tool, so they still work once the tool has
// removed itself.
struct RoadToolTest : WorldTest {
    SceneObject* road = nullptr;
    // Valid only until the road is finished: the tool then leaves the road object, so tests read
    // its fields before that and afterwards ask the road whether it still has one.
    Level_editor* tool = nullptr;
    // The road's limits record, which the tool fills when it finishes.
    WorldLimits* limits = nullptr;

    // The templates are set before the first frame, and each test runs one frame before its first
    // key or Generate. A second call overwrites road, tool and limits without destroying the old
    // road; a test that loops has to do that itself.
    void buildTool() {
        road = engine->createObject("road");
        tool = road->addBehaviour<Level_editor>();
        tool->tile = templ("world_road_tile");
        tool->invisibleTile = templ("world_road_tile_invisible");
        tool->jumpPlat = templ("world_jump_plat");
        limits = road->addBehaviour<WorldLimits>();
    }
    // One tap, followed by a frame so that the tool has handled it when the call returns.
    void key(const char* name) {
        engine->input().feed(sm::InputEvent{sm::InputEvent::Kind::Key, Vec2{0}, name});
        frames(1);
    }
    // Unlike key, this runs no frame: the press or release reaches the tool only when the caller
    // steps the engine.
    void hold(const char* name, bool down) {
        engine->input().feed(sm::InputEvent{
            down ? sm::InputEvent::Kind::KeyPress : sm::InputEvent::Kind::KeyUp, Vec2{0}, name});
    }
    // The road's live child tiles, in order.
    std::vector<SceneObject*> tiles() const {
        std::vector<SceneObject*> out;
        // A destroyed tile can still hang under the road until the engine removes it, so those
        // pending are skipped; otherwise counts taken right after a bend or an undone edge would
        // be too high.
        for (sm::Transform* c : road->transform().children())
            if (!c->object().isPendingDestroy()) out.push_back(&c->object());
        return out;
    }
    // Null when the tile has no cylinder child or the cylinder has no ColorChanger. Tests that
    // walk a whole road check for null; those that dereference directly rely on the tile having a
    // joint.
    static ColorChanger* joint(SceneObject* tile) {
        SceneObject* c = tile->findChild("cylinder");
        return c ? c->getBehaviour<ColorChanger>() : nullptr;
    }
    // Counts the live children of meshObject and takes one off, because the end point sits among
    // the pieces: three pieces give four children and a result of 3. A meshObject that is gone or
    // pending destruction counts as 0.
    static int pieces(SceneObject* tile) {
        SceneObject* m = tile->findChild("meshObject");
        if (!m || m->isPendingDestroy()) return 0;
        int n = 0;
        for (sm::Transform* c : m->transform().children())
            if (!c->object().isPendingDestroy()) ++n;
        return n - 1; // the end point
    }
};

// Ids grow by one per step and can be followed through the keys: three spaces reach id 3, the bend
// reuses 3 for its joint, the next space takes 4 and return gives the closing joint 5.
TEST_F(RoadToolTest, KeysLayNumberedTilesAndReturnFinishesTheRoad) {
    buildTool();
    frames(1);
    key("space");
    ASSERT_EQ(tiles().size(), 1u);
    EXPECT_EQ(joint(tiles()[0])->ID, 1);
    EXPECT_TRUE(joint(tiles()[0])->border) << "the start of the road";
    key("space");
    key("space");
    EXPECT_EQ(tiles().size(), 1u) << "steps extend the tile in progress";
    EXPECT_EQ(pieces(tiles()[0]), 3);
    key("up");
    ASSERT_EQ(tiles().size(), 2u) << "a bend starts a new tile at the last step";
    EXPECT_EQ(pieces(tiles()[0]), 2);
    EXPECT_NEAR(tiles()[1]->transform().localEulerAngles().z, 5, 1e-3f);
    EXPECT_EQ(joint(tiles()[1])->ID, 3) << "the new tile takes the id of the piece it replaced";
    EXPECT_FALSE(joint(tiles()[1])->border);
    key("space");
    key("return");
    // Read again after return, because finishing adds a third tile that carries only the closing
    // joint and no pieces.
    const auto done = tiles();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_EQ(joint(done[2])->ID, 5) << "the last joint takes the next id";
    EXPECT_TRUE(joint(done[2])->border) << "and ends the road";
    EXPECT_EQ(pieces(done[2]), 0);
    for (SceneObject* t : done)
        EXPECT_FALSE(t->getBehaviour<TileScript>());
    EXPECT_FALSE(road->getBehaviour<Level_editor>()) << "the tool removes itself";
    ASSERT_TRUE(limits);
    EXPECT_NEAR(limits->min_x, 0.5f, 1e-3f) << "min x: the first piece's centre";
    EXPECT_GT(limits->max_x, 3.0f);
    EXPECT_GT(limits->max_y, 0.0f) << "the bent tile climbs";
}

TEST_F(RoadToolTest, PitLeavesBorderEdgesAndXTwiceTakesTheNearEdgeBack) {
    buildTool();
    frames(1);
    key("space");
    key("space");
    key("x");
    // Taken after the first x, so it includes the edge tile that x has just laid; the second x
    // must remove exactly that one.
    const size_t withEdge = tiles().size();
    key("x");
    EXPECT_EQ(tiles().size(), withEdge - 1) << "no pit yet: its near edge goes again";
    // A real pit this time.
    key("x");
    key("space");
    key("space");
    key("x");
    key("space");
    key("return");
    // Collected in child order, which is also the order of the road, so the ids must rise strictly
    // from start to end.
    std::vector<ColorChanger*> borders;
    for (SceneObject* t : tiles())
        if (ColorChanger* j = joint(t); j && j->border) borders.push_back(j);
    ASSERT_EQ(borders.size(), 4u) << "start, both pit edges, end";
    for (size_t i = 1; i < borders.size(); ++i)
        EXPECT_GT(borders[i]->ID, borders[i - 1]->ID);
    for (SceneObject* t : tiles())
        EXPECT_NE(t->name(), "invisible_tile") << "the pit's own tiles are gone";
}

// Timeline from the press: nothing at 0.4 s, one repeat by 0.55 s (due at 0.5), then about five
// more by 1.05 s (0.6 to 1.0), which makes start + 6. The tolerance of 1 absorbs a repeat that
// falls on a frame boundary.
TEST_F(RoadToolTest, HeldSpaceRepeatsAfterHalfASecondThenEveryTenth) {
    buildTool();
    frames(1);
    key("space");
    hold("space", true);
    frames(1);
    // Read a frame after the press, so a step made by the press itself is not counted as a repeat.
    const int start = tool->GLOBAL_ID;
    seconds(0.4);
    EXPECT_EQ(tool->GLOBAL_ID, start) << "nothing before half a second";
    seconds(0.15);
    EXPECT_EQ(tool->GLOBAL_ID, start + 1);
    seconds(0.5);
    EXPECT_NEAR(tool->GLOBAL_ID, start + 6, 1) << "then one step every 0.1 s";
    hold("space", false);
    frames(1);
    // The release has been handled in the frame before, so any later change of the id would be a
    // repeat that went on.
    const int released = tool->GLOBAL_ID;
    seconds(0.5);
    EXPECT_EQ(tool->GLOBAL_ID, released) << "letting go stops the repeat";
}

// The layout is random, so the checks are bounds that must hold for each seed, not exact
// positions.
TEST_F(RoadToolTest, GenerateLaysFiveJumpPlatformsFurtherApartEachTime) {
    for (uint64_t seed : {1u, 7u, 42u}) {
        SCOPED_TRACE(seed);
        // Seeded before the tool exists, so that a failing seed lays the same road again.
        engine->random().setSeed(seed);
        buildTool();
        frames(1);
        tool->Generate();
        EXPECT_EQ(tool->currentPlatforms, 5);
        // The minimum starts at 25 and grows by 5 for each of the five platforms: 25 + 5 * 5 = 50.
        EXPECT_EQ(tool->minDistance, 50) << "five more steps after each platform";
        const auto& plats = tool->jumpPlatforms();
        ASSERT_EQ(plats.size(), 5u);
        for (const auto& p : plats)
            ASSERT_TRUE(p && p->transform().parent() == &road->transform());
        // Each stretch before a platform is longer than the last minimum: the first more than 10 + 25
        // steps in, each later one more than 30 (its jump, pit and landing) + 25 + 5k further. A step
        // tilted by a bump covers at least cos(29) of a unit in x.
        const float c = std::cos(glm::radians(29.0f));
        // "More than 25 steps" means at least 26 whole ones, hence 26 here and below. With cos(29)
        // about 0.875 the first platform lies beyond x 31.5; the gap to the second must exceed 61
        // steps, about 53.4, and the gap to the fifth 76 steps, about 66.5.
        EXPECT_GT(plats[0]->transform().localPosition().x, (10 + 26) * c);
        for (size_t k = 1; k < plats.size(); ++k)
            EXPECT_GT(plats[k]->transform().localPosition().x - plats[k - 1]->transform().localPosition().x,
                      (30 + 26 + 5 * static_cast<float>(k)) * c);
        // The tool is gone after this frame, so its counters and platform list are checked before
        // it.
        frames(1);
        EXPECT_FALSE(road->getBehaviour<Level_editor>());
        int borders = 0;
        for (SceneObject* t : tiles())
            if (ColorChanger* j = joint(t); j && j->border) ++borders;
        EXPECT_EQ(borders, 2 + 2 * 5) << "both road ends and both edges of each pit";
        // The next seed builds its own road, so this one is destroyed and given a frame to go.
        sm::destroy(road);
        frames(1);
    }
}

// ---------------------------------------------------------------- track files

TEST_F(RoadToolTest, TrackFileKeepsTheRoadAndMalformedFilesGetOneLine) {
    buildTool();
    frames(1);
    // The keys give the file one of each feature: a flat stretch, a bend with its angle, a pit
    // between two border joints, and the closing joint without pieces.
    for (const char* k : {"space", "space", "up", "space", "x", "space", "space", "x", "space", "return"})
        key(k);
    // No check below reads back the four numbers passed with the road; only the tiles are
    // compared.
    const RoadTrack track = RoadTrack::collect(*road, 0, 0, 1, 1);
    const std::string path = (dir / "road.json").string();
    std::string error;
    ASSERT_TRUE(track.write(path, error)) << error;
    RoadTrack back;
    ASSERT_TRUE(RoadTrack::read(path, back, error)) << error;
    // An assertion that stops the test, because the loop indexes both lists by the size of one.
    ASSERT_EQ(back.tiles.size(), track.tiles.size());
    for (size_t i = 0; i < back.tiles.size(); ++i) {
        EXPECT_EQ(back.tiles[i].jointID, track.tiles[i].jointID);
        EXPECT_EQ(back.tiles[i].border, track.tiles[i].border);
        EXPECT_EQ(back.tiles[i].pieces.size(), track.tiles[i].pieces.size());
        EXPECT_NEAR(back.tiles[i].angle, track.tiles[i].angle, 1e-4f);
    }
    EXPECT_TRUE(back.tiles.front().border && back.tiles.back().border && back.tiles.back().pieces.empty());

    // text is the whole file, and says is a fragment the error must contain, so that each row
    // fails for its own reason and not for an earlier one.
    struct Case {
        const char* text;
        const char* says;
    };
    // Tiles are numbered from 1 in the messages. Among the oversized numbers, 1e39 fits a double
    // but not a float (about 3.4e38 at most), and 4294967297 is 2^32 + 1, which cut to 32 bits
    // would pass as the valid ID 1.
    for (const Case& c :
         {Case{"", "not JSON"}, Case{"{\"tiles\": []}", "not a road track"},
          Case{"{\"track\": 1, \"tiles\": []}", "\"tiles\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0], \"angle\": 0}]}", "tile 1"},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {}}]}",
               "\"joint\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {\"ID\": 1},"
               " \"pieces\": [{\"x\": \"a\"}]}], \"bounds\": {}}",
               "piece"},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {\"ID\": 1}}]}",
               "\"bounds\""},
          Case{"[1, 2", "not JSON"},
          // Numbers of the wrong kind or beyond the type they are read into.
          Case{"{\"track\": \"1\", \"tiles\": []}", "not a road track"},
          Case{"{\"track\": 1, \"track\": [1], \"tiles\": []}", "not a road track"},
          Case{"{\"track\": 1e308, \"tiles\": []}", "not a road track"},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 1e300, \"joint\": {\"ID\": 1}}]}",
               "\"angle\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [1e39, 0], \"angle\": 0, \"joint\": {\"ID\": 1}}]}",
               "\"position\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {\"ID\": 4294967297}}]}",
               "\"joint\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {\"ID\": 1, \"border\": 1}}]}",
               "\"joint\""},
          Case{"{\"track\": 1, \"tiles\": [{\"position\": [0, 0], \"angle\": 0, \"joint\": {\"ID\": 1}}],"
               " \"bounds\": {\"min_x\": 0, \"min_y\": 0, \"max_x\": 1e39, \"max_y\": 0}}",
               "\"bounds\""}}) {
        SCOPED_TRACE(c.text);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // read opens the file, and each row replaces the one before.
        std::ofstream(dir / "bad.json") << c.text;
        RoadTrack t;
        std::string e;
        EXPECT_FALSE(RoadTrack::read((dir / "bad.json").string(), t, e));
        EXPECT_NE(e.find("bad.json"), std::string::npos) << e;
        EXPECT_NE(e.find(c.says), std::string::npos) << e;
        EXPECT_EQ(e.find('\n'), std::string::npos) << "one line";
    }
}

// ---------------------------------------------------------------- test tools

TEST_F(RoadToolTest, SkinButtonsWrapAroundTheSixLooks) {
    struct Case {
        TestLevelButton::Type type;
        int from, to;
        bool classic;
        const char* why;
    };
    // Looks run from 0 to 5 and 0 is the classic one. The last row follows one that set the
    // classic flag, so it also shows that the flag is cleared again.
    for (const Case& c : {Case{TestLevelButton::Type::prevSkin, 0, 5, false, "back from the classic look"},
                          Case{TestLevelButton::Type::nextSkin, 5, 0, true, "on to the classic look"},
                          Case{TestLevelButton::Type::nextSkin, 1, 2, false, "one skin on"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("WorldSkin", c.from);
        SceneObject* b = engine->createObject("button");
        auto* button = b->addBehaviour<TestLevelButton>();
        button->type = c.type;
        button->onPress();
        EXPECT_EQ(store.getInt("WorldSkin"), c.to);
        EXPECT_EQ(WorldGeneration::classic, c.classic);
    }
}

TEST_F(RoadToolTest, TestModeUnlocksAfterItsPresses) {
    buildCamera();
    SceneObject* o = engine->createObject("test_levels");
    SceneObject* buttons = engine->createObject("buttons", &o->transform());
    buttons->setActive(false);
    SceneObject* back = engine->createObject("settings_back");
    auto* image = back->addBehaviour<sm::Image>();
    auto* tl = o->addBehaviour<TestLevels>();
    tl->settingsBack = back;
    // From -4 two presses are not enough and the third unlocks test mode. The press made while the
    // image is disabled must not move the count, or the unlock would come one press early.
    tl->count = -4;
    frames(1);
    EXPECT_FALSE(buttons->activeSelf()) << "no test mode without WorldSkin";
    image->setEnabled(false);
    tl->onPress();
    EXPECT_EQ(tl->count, -4) << "presses count only while the settings panel shows";
    image->setEnabled(true);
    for (int i = 0; i < 2; ++i)
        tl->onPress();
    // Checked by key and not by value: unlocking stores 0, and a missing key means that test mode
    // is off.
    EXPECT_FALSE(store.hasKey("WorldSkin"));
    tl->onPress();
    EXPECT_EQ(store.getInt("WorldSkin"), 0);
    EXPECT_TRUE(buttons->activeSelf());
    EXPECT_TRUE(scr->CREATIVE_MODE);
}

// ---------------------------------------------------------------- placement helpers

TEST_F(RoadToolTest, ToolSpawnersWithinOneSecondShowTheSameModel) {
    SceneObject* barObject = engine->createObject("case_bar");
    auto* bar = barObject->addBehaviour<UI_Controller>();
    // Each template has its own name, so a model's name tells which was picked, and each has the
    // body, collider and script that the spawner is expected to strip.
    for (int i = 0; i < 5; ++i) {
        SceneObject* t = engine->createObject("wheel_model_" + std::to_string(i));
        t->addBehaviour<sm::RigidBody>();
        t->addBehaviour<sm::SphereCollider>();
        t->addBehaviour<ToolScript>();
        engine->makeTemplate(*t);
        bar->wheels.emplace_back(t);
    }
    auto spawner = [&] {
        SceneObject* o = engine->createObject("spawner");
        o->setTag("wheel");
        o->addBehaviour<ToolSpawner>()->type = ToolSpawner::Type::wheel;
        return o;
    };
    // The spawned model is the spawner's first child; null until there is one.
    auto model = [](SceneObject* s) -> SceneObject* {
        return s->transform().childCount() ? &s->transform().child(0).object() : nullptr;
    };
    std::set<std::string> seen;
    // Two spawners of one pair must agree, while different pairs only can differ, so seeds are
    // tried until two names have turned up, twelve at most. The seeds are fixed, so the outcome
    // repeats from run to run.
    for (uint64_t seed = 1; seed <= 12 && seen.size() < 2; ++seed) {
        engine->random().setSeed(seed);
        SceneObject* a = spawner();
        frames(1);
        SceneObject* b = spawner();
        frames(30);
        ASSERT_TRUE(model(a) && model(b));
        EXPECT_EQ(model(a)->name(), model(b)->name()) << "started within the same second";
        EXPECT_FALSE(model(a)->getBehaviour<sm::RigidBody>()) << "a wheel spawner's model does not fall";
        EXPECT_FALSE(model(a)->getBehaviour<ToolScript>());
        EXPECT_FALSE(model(a)->getBehaviour<sm::SphereCollider>());
        seen.insert(model(a)->name());
        // Outlasts the one-second window, after which -1 says that no pick is being shared.
        // Without this wait the next pair could inherit this pair's model.
        seconds(1.1);
        EXPECT_EQ(ToolSpawner::globalWheelRandom, -1) << "a second later the next spawner chooses anew";
    }
    EXPECT_GE(seen.size(), 2u) << "spawners more than a second apart can differ";
}

TEST_F(RoadToolTest, CoinSpawnerDropsItsRowOntoTheGround) {
    SceneObject* ground = engine->createObject("ground");
    ground->setTag("ground");
    ground->transform().setPosition(Vec3{5, -0.5f, 4});
    ground->addBehaviour<sm::BoxCollider>()->setSize(Vec3{10, 1, 2}); // top at y 0, x 0..10
    SceneObject* o = engine->createObject("coins");
    // The spawner stands at z 0, while the ground covers only z 3 to 5, so coins land only if they
    // are placed on the lane at z 4 and not straight below the spawner.
    o->transform().setPosition(Vec3{2, 3, 0});
    auto* spawner = o->addBehaviour<Coin_Spawner>();
    spawner->coin = templ("world_coin");
    spawner->coins = 4; // x 2, 5, 8 and 11, the last past the ground's end
    frames(2);
    EXPECT_TRUE(named("coin").empty()) << "nothing until asked";
    spawner->spawn = true;
    frames(1);
    EXPECT_FALSE(spawner->spawn);
    const auto coins = named("coin");
    // Four were asked for, but the one at x 11 finds no ground below it and is left out.
    ASSERT_EQ(coins.size(), 3u);
    for (size_t i = 0; i < coins.size(); ++i) {
        EXPECT_NEAR(coins[i]->transform().position().x, 2 + 3 * static_cast<float>(i), 1e-3f);
        EXPECT_NEAR(coins[i]->transform().position().y, 0.5f, 1e-3f);
        EXPECT_NEAR(coins[i]->transform().position().z, 4, 1e-3f) << "on the player's lane";
    }
    // The request was cleared when it was served, so further frames must not lay a second row.
    frames(2);
    EXPECT_EQ(named("coin").size(), 3u) << "once";
}

} // namespace game::test
