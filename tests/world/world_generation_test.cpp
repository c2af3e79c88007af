// Level dressing: the wall mesh, its posts and foam, the road pieces' dressing, the centre marks, the
// two looks and the duel's copies.
#include "world_fixture.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/render/sprite_renderer.h"
#include "world/color_changer.h"

#include <cmath>
#include <limits>

namespace game::test {
namespace {

using WallPoint = WorldGeneration::WallPoint;

// Builds small levels by hand, runs a few frames so that the world generator dresses them, and
// finds the results among the root objects by name. Wall tests put points straight into the
// generator's list, while road tests instantiate the real piece templates, which are dressed as
// they are created. The generator therefore has to exist before a piece does. The look and the
// duel come from static flags and the stored profile, so these are set before the frames, or the
// pieces, that depend on them.
WallPoint pt(int id, float x, bool border = false, float y = 1) {
    return {id, Vec3(x, y, 4), border};
}

struct WorldGenerationTest : WorldTest {
    // Dresses a level whose road registered exactly `points`; returns the wall's mesh.
    const sm::Mesh* dress(std::vector<WallPoint> points) {
        // Clears the previous case, so a test can dress many levels in turn; gen then points at
        // the generator of the latest one.
        engine->unloadSceneObjects();
        buildCamera();
        // Has to happen between buildCamera and the first frame, since that frame turns the points
        // into the wall.
        gen->allPoints = std::move(points);
        frames(1);
        auto walls = named("wall");
        EXPECT_EQ(walls.size(), 1u);
        // Null when there is no wall or no mesh filter, so callers assert the result. The pointer
        // does not keep the mesh alive: use it before dressing the next level.
        if (walls.empty()) return nullptr;
        auto* filter = walls[0]->getBehaviour<sm::MeshFilter>();
        return filter ? filter->mesh.get() : nullptr;
    }
    // Sorted, so the checks do not depend on the order in which posts were created.
    std::vector<float> postXs() const {
        std::vector<float> xs;
        for (SceneObject* p : named("post"))
            xs.push_back(p->transform().position().x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
    // Each foam strip as the x range it covers.
    std::vector<std::pair<float, float>> foams() const {
        std::vector<std::pair<float, float>> out;
        for (SceneObject* f : named("foam")) {
            // A strip is stored as a centre and a width: width 6.5 around x 3 reads back as -0.25
            // to 6.25.
            const float w = f->getBehaviour<sm::SpriteRenderer>()->size.x;
            const float c = f->transform().position().x;
            out.push_back({c - w / 2, c + w / 2});
        }
        std::sort(out.begin(), out.end());
        return out;
    }
    // A straight road piece from x to x + 1 at height 0, on the player's side.
    SceneObject* piece(float x, bool blockMark = false, float z = 4) {
        // The template is centred on its position, hence the half unit: x 7 gives a piece covering
        // 7 to 8. The quaternion is written w first, so this is no rotation.
        SceneObject* p = sm::instantiate(*templ("world_road_piece"), Vec3(x + 0.5f, 0, z), Quat{1, 0, 0, 0});
        // Set after creation but before the next frame, in time for the centre marks.
        p->getBehaviour<ColorChanger>()->blockMark = blockMark;
        return p;
    }
};

// Each point owns a top and a bottom vertex, and neighbours in a strip share them: four points
// give 8 vertices and three quads, so 6 triangles. Two borders in a row, or a step of no more than
// 0.001, leave a gap and start a new strip with its own vertices. Foam runs from one border to its
// partner and 0.25 past each.
TEST_F(WorldGenerationTest, WallFollowsPairsAndGaps) {
    using Span = std::pair<float, float>;
    struct Case {
        std::vector<WallPoint> points;
        size_t vertices, triangles;
        std::vector<float> posts;
        std::vector<Span> foam;
        const char* why;
    };
    // In the pit row, x 4 and x 10 are both borders, so 0 to 4 and 10 to 14 become two strips of
    // three points: 12 vertices, four quads, 8 triangles.
    const Case cases[] = {
        {{}, 0, 0, {}, {}, "no points: an empty wall, no posts, no foam"},
        {{pt(1, 0, true)}, 0, 0, {}, {}, "a single point makes no quad and no post"},
        {{pt(1, 0, true), pt(2, 6, true)},
         0,
         0,
         {0, 6},
         {{-0.25f, 6.25f}},
         "two borders: no wall between them, both posts, one foam strip"},
        {{pt(1, 0, true), pt(2, 1), pt(3, 2), pt(4, 3, true)},
         8,
         6,
         {0, 3},
         {{-0.25f, 3.25f}},
         "one strip: four points share their vertices"},
        {{pt(1, 0, true), pt(2, 2), pt(3, 4, true), pt(4, 10, true), pt(5, 12), pt(6, 14, true)},
         12,
         8,
         {0, 4, 10, 14},
         {{-0.25f, 4.25f}, {9.75f, 14.25f}},
         "a pit splits the wall into two strips"},
        {{pt(1, 0), pt(2, 1), pt(3, 1.0005f), pt(4, 2)},
         8,
         4,
         {},
         {},
         "not more than 0.001 further: the strip breaks and restarts"},
        {{pt(1, 0), pt(2, 1), pt(3, 1), pt(4, 1), pt(5, 2)},
         8,
         4,
         {},
         {},
         "several gaps in a row: the next quad brings four vertices of its own"},
        {{pt(3, 2), pt(1, 0), pt(2, 1)},
         6,
         4,
         {},
         {},
         "points are walked in id order, not registration order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const sm::Mesh* wall = dress(c.points);
        // A wall object with a mesh is expected even when there are no points at all.
        ASSERT_TRUE(wall);
        EXPECT_EQ(wall->vertices().size(), c.vertices);
        EXPECT_EQ(wall->triangles().size(), c.triangles * 3);
        EXPECT_EQ(postXs(), c.posts);
        const auto strips = foams();
        // Stops before the loop, which would otherwise read past the shorter list.
        ASSERT_EQ(strips.size(), c.foam.size());
        for (size_t i = 0; i < strips.size(); ++i) {
            EXPECT_NEAR(strips[i].first, c.foam[i].first, 1e-4);
            EXPECT_NEAR(strips[i].second, c.foam[i].second, 1e-4);
        }
    }
}

TEST_F(WorldGenerationTest, WallHangsInFrontOfTheRoadDownToTheWaterFacingTheCamera) {
    // The two points differ in height, so the top edge slopes while the bottom stays level. Only
    // the first is a border, which is why there is a wall between them and a single post.
    const sm::Mesh* wall = dress({pt(1, 0, true, 1), pt(2, 3, false, 2)});
    ASSERT_TRUE(wall);
    // W = min_y − waterYshift = −5; the curtain stands 2.49 in front of the road points.
    const std::vector<Vec3> expected = {{0, 1, 1.51f}, {0, -5, 1.51f}, {3, 2, 1.51f}, {3, -5, 1.51f}};
    ASSERT_EQ(wall->vertices().size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(glm::distance(wall->vertices()[i], expected[i]), 0, 1e-5) << i;
    const auto& t = wall->triangles();
    for (size_t i = 0; i + 2 < t.size(); i += 3) {
        const auto& v = wall->vertices();
        // The curtain lies in one z plane, so the sign of the normal's z gives the winding.
        // Corners 0, 1, 2 would give (0 * 1) - (-6 * 3) = +18 and face away; the order 0, 2, 1
        // gives -18.
        const Vec3 n = glm::cross(v[static_cast<size_t>(t[i + 1])] - v[static_cast<size_t>(t[i])],
                                  v[static_cast<size_t>(t[i + 2])] - v[static_cast<size_t>(t[i])]);
        EXPECT_LT(n.z, 0) << "triangle " << i / 3 << " faces the camera (front faces point toward -z)";
    }
    auto* rend = named("wall")[0]->getBehaviour<sm::MeshRenderer>();
    ASSERT_TRUE(rend);
    // Compares pointers: the wall uses the generator's material itself, not a copy.
    EXPECT_EQ(rend->sharedMaterial(), gen->classicFillerMat.get());
    // The post under the road end reaches down to the water.
    auto posts = named("post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0]->transform().position(), Vec3(0, 1, 4));
    // The post keeps the point's position and is stretched in y by the distance to the water: 1 -
    // (-5) = 6.
    EXPECT_EQ(posts[0]->transform().localScale(), Vec3(1, 6, 1));
}

TEST_F(WorldGenerationTest, OddPostCountLogsAndLeavesTheLastUnpaired) {
    // The counter carries on from earlier loading, so the tests compare a difference and not the
    // total.
    const int before = sm::log::warningCount();
    dress({pt(1, 0, true), pt(2, 1), pt(3, 2, true), pt(4, 3), pt(5, 4, true)});
    EXPECT_EQ(postXs(), (std::vector<float>{0, 2, 4}));
    // Borders are paired in order: 0 with 2 gets a strip, and 4 has no partner, so it keeps its
    // post but gets no foam.
    EXPECT_EQ(foams().size(), 1u);
    EXPECT_EQ(sm::log::warningCount() - before, 1);
    EXPECT_EQ(named("wall").size(), 1u) << "everything else is still built";
}

// Without WorldSkin the index is the level less one, divided by five and rounded down: level 11
// gives 10 / 5 = 2 and level 30 gives 29 / 5 = 5. With WorldSkin it is the stored number less one,
// whatever the level. The five materials repeat, so index 5 uses material 0 and index -1 wraps to
// 4.
TEST_F(WorldGenerationTest, SkinIndexFromTheProfile) {
    buildCamera();
    WorldGeneration::classic = false;
    // A worldSkin of -1 in a row means the key is left unset, not that -1 is stored.
    struct Case {
        int level;
        int worldSkin;
        int s;
        int material;
        const char* why;
    };
    for (const Case& c :
         {Case{1, -1, 0, 0, "levels 1 to 5 give skin 0"}, Case{5, -1, 0, 0, "level 5 still 0"},
          Case{6, -1, 1, 1, "level 6 starts skin 1"}, Case{11, -1, 2, 2, "level 11 without WorldSkin"},
          Case{30, -1, 5, 0, "skins repeat after five"}, Case{11, 3, 2, 2, "WorldSkin 3 gives 2"},
          Case{11, 0, -1, 4, "WorldSkin 0 (classic) read by the colour look stays inside the list"}}) {
        SCOPED_TRACE(c.why);
        store.setInt("level", c.level);
        // The profile cannot lose a key: the rows with "WorldSkin" come last.
        if (c.worldSkin >= 0) store.setInt("WorldSkin", c.worldSkin);
        EXPECT_EQ(WorldGeneration::SkinIndex(), c.s);
        const auto mats = gen->GetRoadMaterial();
        ASSERT_EQ(mats.size(), 2u);
        EXPECT_EQ(mats[0], gen->colorRoadMat1[static_cast<size_t>(c.material)]);
        EXPECT_EQ(mats[1], gen->colorRoadMat2[static_cast<size_t>(c.material)]);
        EXPECT_EQ(gen->GetRotMaterialCenter(), gen->colorRoadMat3[static_cast<size_t>(c.material)]);
    }
    // The classic look ignores the skin: one road material instead of two, even though WorldSkin
    // and the level are still stored from the last row.
    WorldGeneration::classic = true;
    EXPECT_EQ(gen->GetRoadMaterial(), (std::vector<std::shared_ptr<sm::Material>>{gen->classicRoadMat}));
    EXPECT_EQ(gen->GetRotMaterialCenter(), gen->classicRotatorMat);
}

TEST_F(WorldGenerationTest, RoadPiecesAreDressedOnCreation) {
    buildCamera();
    // (7 - 1) / 5 = 1, so the colour rows below expect the second entry of each material list.
    store.setInt("level", 7); // skin 1
    struct Case {
        bool joint, classic, blockWall;
        float z;
        Vec3 scale;
        const char* mesh;
        size_t materials, sideMarks;
        bool wallPoint;
        const char* why;
    };
    for (const Case& c :
         {Case{false,
               true,
               false,
               4,
               {1, 0.5f, 1},
               "world_road_box",
               1,
               2,
               false,
               "straight piece: thinner, two side lines"},
          Case{false,
               true,
               false,
               14,
               {1, 1, 1},
               "world_road_box",
               1,
               2,
               false,
               "the enemy's copy is not thinned"},
          Case{true,
               true,
               false,
               4,
               {0.5f, 0.5f, 1},
               "world_road_joint",
               1,
               0,
               true,
               "joint: thinner across, a wall point"},
          Case{true,
               true,
               true,
               4,
               {0.5f, 0.5f, 1},
               "world_road_joint",
               1,
               0,
               false,
               "blockWall: no wall point"},
          Case{
              true, true, false, 14, {1, 1, 1}, "world_road_joint", 1, 0, false, "enemy side: no wall point"},
          Case{false,
               false,
               false,
               4,
               {1, 1, 1},
               "world_road_box_2",
               2,
               0,
               false,
               "colour look: the two skin materials only"},
          Case{true,
               false,
               false,
               4,
               {1, 1, 1},
               "world_road_joint_2",
               2,
               0,
               false,
               "colour look registers no wall"}}) {
        SCOPED_TRACE(c.why);
        WorldGeneration::classic = c.classic;
        // Emptied for each row, so the size afterwards tells whether this one piece registered
        // itself.
        gen->allPoints.clear();
        SceneObject* t = templ(c.joint ? "world_road_joint" : "world_road_piece");
        // Set on the template because the piece is dressed while it is being created; on the copy
        // it would come too late to stop the wall point.
        t->getBehaviour<ColorChanger>()->blockWall = c.blockWall;
        SceneObject* p = sm::instantiate(*t, Vec3(3, 1, c.z), Quat{1, 0, 0, 0});
        // Templates are shared by the rows and by later copies, so the flag is put back at once.
        t->getBehaviour<ColorChanger>()->blockWall = false;
        // No frame has run since the copy was made: everything checked from here on must be done
        // by creation itself.
        EXPECT_EQ(p->transform().localScale(), c.scale);
        EXPECT_EQ(p->getBehaviour<sm::MeshFilter>()->mesh->name, c.mesh);
        const auto& mats = p->getBehaviour<sm::MeshRenderer>()->materials;
        ASSERT_EQ(mats.size(), c.materials);
        if (c.classic) {
            EXPECT_EQ(mats[0], gen->classicRoadMat);
        } else {
            // Index 1 of the second list, which is the skin for level 7.
            EXPECT_EQ(mats[1], gen->colorRoadMat2[1]);
        }
        ASSERT_EQ(p->transform().childCount(), c.sideMarks);
        for (size_t i = 0; i < c.sideMarks; ++i) {
            const Transform& m = p->transform().child(i);
            // Local to the piece: y 0.5 is the top of an unscaled box, so on a road thinned to
            // half its height the line still lies on the surface.
            EXPECT_EQ(m.localPosition(), Vec3(0, 0.5f, i == 0 ? 2.0f : -2.0f));
            EXPECT_EQ(m.localScale(), Vec3(1, 0.05f, 0.1f));
        }
        ASSERT_EQ(gen->allPoints.size(), c.wallPoint ? 1u : 0u);
        if (c.wallPoint) {
            // The point is stored where the joint stands; the wall applies its own forward offset
            // later.
            EXPECT_EQ(gen->allPoints[0].pos, Vec3(3, 1, c.z));
        }
    }
}

// Candidates lie 2 units apart. One becomes a mark only if the rays on both sides of it find a
// road piece that does not block marks, so a single blocked piece costs the marks before and after
// it.
TEST_F(WorldGenerationTest, CentreMarksNeverStartOrEndOnABlockedPiece) {
    struct Case {
        float min_x, max_x;
        int blocked;
        std::vector<float> marks;
        const char* why;
    };
    // Road pieces from x 0 to 10, then a "ground" rock from 10 to 14 that is no road piece.
    for (const Case& c :
         {Case{0, 14, -1, {2.5f, 4.5f, 6.5f, 8.5f}, "every 2 units where both rays find a road piece"},
          Case{0, 14, 7, {2.5f, 4.5f}, "the piece from 7 to 8 takes the marks at 6.5 and 8.5"},
          Case{13.6f, 14, -1, {}, "min_x + 0.5 past max_x: no marks"}}) {
        SCOPED_TRACE(c.why);
        engine->unloadSceneObjects();
        buildCamera(c.min_x, c.max_x);
        for (int x = 0; x < 10; ++x)
            piece(static_cast<float>(x), x == c.blocked);
        // The rock has a collider and the "ground" tag but no ColorChanger, so a ray that hits it
        // must not count as road. It spans 12 - 2 to 12 + 2.
        SceneObject* other = engine->createObject("rock");
        other->setTag("ground");
        other->transform().setPosition(Vec3(12, 0, 4));
        other->addBehaviour<sm::BoxCollider>()->setSize(Vec3(4, 1, 5));
        frames(3);
        std::vector<float> xs;
        for (SceneObject* m : named("center_mark")) {
            xs.push_back(m->transform().position().x);
            // The road is centred at y 0 and thinned to a height of 0.5, so its top is at 0.25.
            EXPECT_NEAR(m->transform().position().y, 0.25f, 1e-4) << "on the thinned road's top";
            EXPECT_EQ(m->transform().position().z, 4);
            EXPECT_NEAR(glm::dot(m->transform().forward(), Vec3(1, 0, 0)), 1, 1e-4) << "along the road";
            const Vec3 s = m->transform().localScale();
            EXPECT_EQ(Vec2(s.x, s.y), Vec2(0.2f, 0.05f));
            // The length differs from mark to mark, so only its range is checked.
            EXPECT_GE(s.z, 0.9f);
            EXPECT_LE(s.z, 1.1f);
        }
        std::sort(xs.begin(), xs.end());
        ASSERT_EQ(xs.size(), c.marks.size());
        for (size_t i = 0; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i], c.marks[i], 1e-4);
    }
}

TEST_F(WorldGenerationTest, ClassicLookPlacesWaterAndCity) {
    buildCamera(10, 30, -2, 3); // D = 20, W = −7
    frames(1);
    auto water = named("water");
    ASSERT_EQ(water.size(), 1u);
    // Centred on the road, at (10 + 30) / 2 = 20, and at the height -2 - 5 = -7 that the city
    // shares.
    EXPECT_EQ(water[0]->transform().position(), Vec3(20, -7, 450));
    EXPECT_EQ(water[0]->transform().localScale(), Vec3(52, 1, 100));
    // x = −200, −100, 0, 100, 200: absolute x, bounded by D + 200.
    std::vector<float> xs;
    // Found by prefix, since the row may hold any of the three city templates.
    for (SceneObject* r : engine->roots())
        if (r->name().rfind("city_", 0) == 0) {
            xs.push_back(r->transform().position().x);
            EXPECT_EQ(r->transform().position().y, -7);
            EXPECT_EQ(r->transform().position().z, 200);
        }
    std::sort(xs.begin(), xs.end());
    // Blocks stand 100 apart from -200 while x stays below 20 + 200 = 220, so 200 is the last.
    EXPECT_EQ(xs, (std::vector<float>{-200, -100, 0, 100, 200}));
    EXPECT_TRUE(named("house").empty());
}

// Bounds far beyond any road (1e8, where a float step stops advancing, or infinity from an authored
// 1e308) lay no scenery and say so, instead of looping for ever.
TEST_F(WorldGenerationTest, BoundsFarOutOfRangeLayNoSceneryAndFinish) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float min_x, max_x;
        bool classic;
    };
    // Near 1e8 neighbouring floats are 8 apart, so adding 2 gives the same number again and a loop
    // stepping by 2 would not end. The rows try this in both looks, with infinite bounds, and with
    // only the lower bound out of range.
    for (const Case& c :
         {Case{0, 1e8f, true}, Case{0, 1e8f, false}, Case{-inf, inf, true}, Case{-1e9f, 10, false}}) {
        SCOPED_TRACE(std::to_string(c.min_x) + " .. " + std::to_string(c.max_x));
        engine->unloadSceneObjects();
        WorldGeneration::classic = c.classic;
        buildCamera(c.min_x, c.max_x);
        // Taken after the camera is built, so the difference covers only the frames that follow;
        // two frames also show that the line is not repeated.
        const int before = sm::log::warningCount();
        frames(2);
        EXPECT_EQ(sm::log::warningCount() - before, 1) << "one line about the bounds";
        EXPECT_TRUE(named("house").empty());
        EXPECT_TRUE(named("water").empty());
    }
    // The flag is static and the last row left it false.
    WorldGeneration::classic = true;
}

TEST_F(WorldGenerationTest, ColourLookBuildsHousesAndNoWall) {
    WorldGeneration::classic = false;
    // The stored number less one: 4 gives skin 3, the entry of colorBuildings compared below.
    store.setInt("WorldSkin", 4); // skin 3
    buildCamera(0, 20, 1, 3);
    for (int x = 0; x < 4; ++x)
        piece(static_cast<float>(x));
    frames(3);
    EXPECT_TRUE(named("wall").empty());
    EXPECT_TRUE(named("post").empty());
    EXPECT_TRUE(named("foam").empty());
    EXPECT_TRUE(named("center_mark").empty());
    auto water = named("water");
    ASSERT_EQ(water.size(), 1u);
    // Water height again follows the lower bound: 1 - 5 = -4.
    EXPECT_EQ(water[0]->transform().position(), Vec3(10, -4, 400));
    auto houses = named("house");
    ASSERT_FALSE(houses.empty());
    // Lower than any house can stand, so the first comparison passes. The houses are taken in root
    // order, which must also be their order along x.
    float lastX = -1000;
    for (SceneObject* h : houses) {
        const Vec3 p = h->transform().position();
        EXPECT_GT(p.x, lastX) << "houses step along x";
        // The same limit as the city: the road's length of 20 plus 200.
        EXPECT_LT(p.x, 220);
        lastX = p.x;
        EXPECT_EQ(p.y, -99);
        EXPECT_GE(p.z, 100);
        EXPECT_LE(p.z, 199);
        const Vec3 s = h->transform().localScale();
        // The base is square; only the height is chosen separately.
        EXPECT_EQ(s.x, s.z);
        EXPECT_GE(s.x, 20);
        EXPECT_LE(s.x, 30);
        EXPECT_GE(s.y, 75);
        EXPECT_LE(s.y, 150);
        auto* rend = h->transform().child(0).object().getBehaviour<sm::MeshRenderer>();
        // Each house needs a material of its own, because its fog heights are set for this level.
        // The colour must still come from the shared one.
        ASSERT_TRUE(rend && rend->hasOwnMaterial());
        EXPECT_EQ(rend->ownMaterial().color, gen->colorBuildings[3]->color);
        EXPECT_EQ(rend->ownMaterial().getFloat("_HeightFogStart"), -49);
        EXPECT_EQ(rend->ownMaterial().getFloat("_HeightFogEnd"), 101);
    }
    // Had a house written to the shared material, its start would now read -49 as well.
    EXPECT_EQ(gen->colorBuildings[3]->getFloat("_HeightFogStart"), -50)
        << "the shared material is left alone";
}

TEST_F(WorldGenerationTest, DuelCopiesWallPostsAndMarksButNotWaterOrFoam) {
    // The level manager's shift is the distance to the enemy's road: the player's lane at z 4 is
    // copied to z 14.
    SceneObject* lm = engine->createObject("LevelManager");
    lm->addBehaviour<LevelManager>()->shift = Vec3(0, 0, 10);
    LevelManager::PVP = true;
    buildCamera(0, 6);
    gen->allPoints = {pt(1, 0, true, 0), pt(2, 6, false, 0), pt(3, 8, true, 0)};
    SceneObject* end = nullptr;
    // After the loop end holds the last piece, covering x 5 to 6.
    for (int x = 0; x < 6; ++x)
        end = piece(static_cast<float>(x));
    // Marked after creation, but before the first frame, when the collider is chosen.
    end->getBehaviour<ColorChanger>()->border = true;
    SceneObject* enemyEnd = piece(0, false, 14);
    enemyEnd->getBehaviour<ColorChanger>()->border = true;
    frames(3);
    auto walls = named("wall");
    ASSERT_EQ(walls.size(), 2u);
    EXPECT_EQ(walls[1]->transform().position() - walls[0]->transform().position(), Vec3(0, 0, 10));
    // The copy shares the same mesh and is moved only by its object's position.
    EXPECT_EQ(walls[1]->getBehaviour<sm::MeshFilter>()->mesh, walls[0]->getBehaviour<sm::MeshFilter>()->mesh);
    std::vector<Vec3> posts;
    for (SceneObject* p : named("post"))
        posts.push_back(p->transform().position());
    // Deliberately unsorted: each post is followed directly by its copy, so the expected list
    // alternates between z 4 and z 14.
    EXPECT_EQ(posts, (std::vector<Vec3>{{0, 0, 4}, {0, 0, 14}, {8, 0, 4}, {8, 0, 14}}));
    auto marks = named("center_mark");
    ASSERT_EQ(marks.size(), 4u) << "marks at 2.5 and 4.5, each twice";
    // The marks come in pairs too, so entry 1 is the copy of entry 0.
    EXPECT_EQ(marks[1]->transform().position(), marks[0]->transform().position() + Vec3(0, 0, 10));
    EXPECT_EQ(named("water").size(), 1u);
    EXPECT_EQ(named("foam").size(), 1u);
    // The player's road ends stand on box colliders in a duel; the enemy's copy keeps its own.
    EXPECT_TRUE(end->getBehaviour<sm::BoxCollider>());
    // Exactly one collider of any kind, so the box has replaced the old one and was not added
    // beside it.
    EXPECT_EQ(end->getBehaviours<sm::Collider>().size(), 1u);
    EXPECT_EQ(enemyEnd->getBehaviours<sm::BoxCollider>().size(), 1u);
}

TEST_F(WorldGenerationTest, DuelSwapsABorderJointsColliderForAFittedBox) {
    LevelManager::PVP = true;
    buildCamera();
    SceneObject* t = templ("world_road_joint");
    // Set on the template so that both copies are borders from the start, and cleared before the
    // inner joint is made, which must not be one.
    t->getBehaviour<ColorChanger>()->border = true;
    SceneObject* joint = sm::instantiate(*t, Vec3(0, 0, 4), Quat{1, 0, 0, 0});
    // Also a border, but at z 5.5, so what keeps its capsule is the position and not the flag.
    SceneObject* far = sm::instantiate(*t, Vec3(0, 0, 5.5f), Quat{1, 0, 0, 0});
    t->getBehaviour<ColorChanger>()->border = false;
    SceneObject* inner = sm::instantiate(*t, Vec3(2, 0, 4), Quat{1, 0, 0, 0});
    // The swap is checked after a frame, once the capsule that was replaced is gone.
    frames(1);
    auto* box = joint->getBehaviour<sm::BoxCollider>();
    ASSERT_TRUE(box);
    EXPECT_FALSE(joint->getBehaviour<sm::CapsuleCollider>());
    EXPECT_EQ(box->size(), Vec3(1, 1, 5)) << "fitted to the joint's mesh";
    EXPECT_TRUE(far->getBehaviour<sm::CapsuleCollider>()) << "beyond z 5: the enemy's road";
    EXPECT_TRUE(inner->getBehaviour<sm::CapsuleCollider>()) << "not a border";
}

} // namespace
} // namespace game::test
