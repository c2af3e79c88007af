// The sample level (sample_level.json, laid out as the road tool lays a road): its dressing, and a
// stand-in vehicle driving it from the coins to the finish, or falling into the pit.
#include "world_fixture.h"

#include "platform/render/sprite_renderer.h"

namespace game::test {
namespace {

struct SampleLevelTest : WorldTest {
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(engine->scenes().loadFirst(0, error)) << error;
        scr = CAMERA_OBJECT::current();
        gen = WorldGeneration::current();
        ASSERT_TRUE(scr && gen);
        frames(3);
    }
};

TEST_F(SampleLevelTest, WorldContentLoadsWithoutWarnings) {
    // The set-up has already loaded content; dropping it makes the templates load again, so their
    // warnings fall after the count is taken.
    sm::Content::reset();
    const int before = sm::log::warningCount();
    std::string error;
    ASSERT_TRUE(sm::Content::open(dir.string(), error)) << error;
    for (const auto& e : fs::directory_iterator(dir / "templates"))
        templ(e.path().stem().string());
    EXPECT_EQ(sm::log::warningCount(), before)
        << "every authored value and asset name of the world content resolves";
}

TEST_F(SampleLevelTest, RoadIsDressedWithWallPostsFoamMarksAndFinish) {
    auto walls = named("wall");
    ASSERT_EQ(walls.size(), 1u);
    const sm::Mesh& wall = *walls[0]->getBehaviour<sm::MeshFilter>()->mesh;
    // Joints at 0 (end), 4 ... 16, 20 (pit edge) | 26 (pit edge), 30 ... 46, 50 (end): 6 + 7 points.
    EXPECT_EQ(wall.vertices().size(), 26u);
    // Six points make five quads and seven make six: 11 quads of two triangles, three indices
    // each.
    EXPECT_EQ(wall.triangles().size(), 22u * 3);
    std::vector<float> posts;
    for (SceneObject* p : named("post"))
        posts.push_back(p->transform().position().x);
    std::sort(posts.begin(), posts.end());
    EXPECT_EQ(posts, (std::vector<float>{0, 20, 26, 50}));
    EXPECT_EQ(named("foam").size(), 2u);
    auto marks = named("center_mark");
    EXPECT_GT(marks.size(), 15u);
    for (SceneObject* m : marks) {
        const float x = m->transform().position().x;
        // The pit runs from 20 to 26; half a unit is added on both sides so that a mark may not
        // reach over an edge either.
        EXPECT_FALSE(x > 19.5f && x < 26.5f) << "no mark across the pit, at " << x;
    }
    auto tiles = named("finish_tile");
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_NEAR(glm::distance(tiles[0]->transform().position(), Vec3(46, 0.25f, 4)), 0, 1e-4);
    EXPECT_EQ(scr->finish.get(), engine->find("finish"));
    auto water = named("water");
    ASSERT_EQ(water.size(), 1u);
    EXPECT_EQ(water[0]->transform().position().y, -5);
}

TEST_F(SampleLevelTest, DrivingThroughCollectsCoinsBurstsTheCrateAndWins) {
    buildSound();
    SceneObject* car = buildCar(Vec3(2, 0.75f, 4));
    auto* rb = car->getBehaviour<sm::RigidBody>();
    Vehicle::STATUS = "play";
    Vehicle::float_speed = 0.3f; // the stand-in has no speed estimate of its own
    SceneObject* piece = &car->transform().child(0).object();
    // The reference turns false when the piece is destroyed, whereas the raw pointer would dangle.
    Ref<SceneObject> pieceRef(piece);
    // Moves 0.1 units a frame and stops as soon as the status changes, so a win ends the drive
    // early.
    for (float x = 2; x < 47 && Vehicle::STATUS == "play"; x += 0.1f) {
        rb->movePosition(Vec3(x, 0.75f, 4));
        frames(1);
        // Adding 0.1 repeatedly does not land on exact values, so the check uses a small window
        // instead of equality.
        if (x > 9 && x < 9.2f) {
            EXPECT_EQ(scr->coins_collected, 3) << "all three coins on the way";
        }
        if (x > 16 && x < 16.2f) {
            EXPECT_TRUE(named("crate").empty()) << "the crate burst";
        }
    }
    EXPECT_EQ(scr->coins_collected, 3);
    EXPECT_EQ(named("crate_broken").size(), 1u);
    EXPECT_FALSE(pieceRef) << "the saw cut the body piece";
    EXPECT_EQ(Vehicle::STATUS, "win");
    EXPECT_TRUE(scr->playerFirst);
    EXPECT_GE(car->transform().position().x, 45);
}

TEST_F(SampleLevelTest, FallingIntoThePitLosesTheLevel) {
    // Above the middle of the pit, with the water 8 units below at y -5.
    SceneObject* car = buildCar(Vec3(23, 3, 4));
    // buildCar makes the body kinematic; it has to be released or it would not fall.
    car->getBehaviour<sm::RigidBody>()->setKinematic(false);
    Vehicle::STATUS = "play";
    seconds(2);
    EXPECT_EQ(Vehicle::STATUS, "fail");
    EXPECT_EQ(named("vfx_splash").size(), 1u);
}

} // namespace
} // namespace game::test
