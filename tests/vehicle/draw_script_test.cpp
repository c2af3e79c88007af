// Drawing the body: stroke sampling, the length cap, clamping, stripes and colours.
#include "vehicle_fixture.h"

#include "platform/physics/capsule_collider.h"
#include "platform/render/mesh_renderer.h"

namespace game::test {
namespace {

using Type = DrawTile::Type;

// Builds the default level before the test body runs, so the drawing surface, the vehicle and an
// empty body are ready.
struct DrawTest : VehicleTest {
    void SetUp() override { buildLevel(); }
};

TEST_F(DrawTest, OfflinePressStartsNoStroke) {
    // Set before the press, since it is the press that opens a stroke; the later move then has
    // nothing to extend.
    InternetChecker::INTERNET_CONNECTED = false;
    press(&ds->object(), 0, 0);
    moveTo(60, 0);
    release(60, 0);
    EXPECT_TRUE(live(vehicle->body->transform()).empty());
    EXPECT_EQ(vehicle->carLenght, 0);
}

TEST_F(DrawTest, FirstSphereLandsOnTheClampedPoint) {
    struct Case {
        float z, y;
        Vec3 at;
        const char* why;
    };
    // The pointer is given as z and y, the expected place as x, y, z. The area spans -275 to 275
    // in z and -210 to 130 in y, and the two are clamped separately: (100, -250) keeps its z of
    // 100 and only y moves to -210.
    for (const Case& c : {Case{0, 0, {0, 0, 0}, "inside stays put"},
                          Case{400, 300, {0, 130, 275}, "beyond the top right corner"},
                          Case{-600, -500, {0, -210, -275}, "beyond the bottom left corner"},
                          Case{100, -250, {0, -210, 100}, "below the area, only y clamps"}}) {
        SCOPED_TRACE(c.why);
        press(&ds->object(), c.z, c.y);
        // A press and release without a move leaves a single sphere, so the clamped point can be
        // read from it directly.
        release(c.z, c.y);
        auto spheres = pieces(Type::sphere);
        ASSERT_EQ(spheres.size(), 1u);
        const Vec3 p = spheres[0]->transform().localPosition();
        EXPECT_NEAR(p.x, c.at.x, 1e-3);
        EXPECT_NEAR(p.y, c.at.y, 1e-3);
        EXPECT_NEAR(p.z, c.at.z, 1e-3);
        EXPECT_NEAR(spheres[0]->transform().localScale().x, 50, 1e-4);
        vehicle->Clear();
        frames(1);
    }
}

TEST_F(DrawTest, SampleSpacingDecidesWhatIsPlaced) {
    struct Case {
        float dz;
        float length;
        size_t spheres, cylinders;
        float scaleZ;
        const char* why;
    };
    // With c as half the distance, a step is placed only when c is above 5. It adds c to the
    // length and int(c / 5 + 1) cylinders, which share c as their z scale: a move of 30 gives c =
    // 15, four cylinders and 15 / 4 = 3.75; a move of 12 gives c = 6, two cylinders and 3.
    for (const Case& c : {Case{10, 0, 1, 0, 0, "half distance exactly 5 adds nothing"},
                          Case{9, 0, 1, 0, 0, "closer than 10 units adds nothing"},
                          Case{30, 15, 2, 4, 3.75f, "30 units: c = 15, four cylinders"},
                          Case{12, 6, 2, 2, 3, "just past the spacing: two cylinders"}}) {
        SCOPED_TRACE(c.why);
        press(&ds->object(), 0, 0);
        moveTo(c.dz, 0);
        EXPECT_FLOAT_EQ(vehicle->carLenght, c.length);
        auto spheres = pieces(Type::sphere);
        auto cylinders = pieces(Type::cylinder);
        EXPECT_EQ(spheres.size(), c.spheres);
        ASSERT_EQ(cylinders.size(), c.cylinders);
        for (SceneObject* cyl : cylinders) {
            EXPECT_NEAR(cyl->transform().localScale().z, c.scaleZ, 1e-4);
            EXPECT_NEAR(cyl->transform().localScale().x, 50, 1e-4);
        }
        release(c.dz, 0);
        vehicle->Clear();
        frames(1);
    }
}

TEST_F(DrawTest, NewSphereReachesBackToThePreviousOne) {
    press(&ds->object(), 0, 0);
    moveTo(30, 40); // 50 units away: c = 25
    release(30, 40);
    auto spheres = pieces(Type::sphere);
    ASSERT_EQ(spheres.size(), 2u);
    SceneObject* first = spheres[0];
    SceneObject* second = spheres[1];
    auto* capsule = second->getBehaviour<sm::CapsuleCollider>();
    ASSERT_TRUE(capsule);
    // The collider is measured in the sphere's own units, and the sphere is scaled by 50. Half the
    // gap, 25, becomes 0.5, and the height becomes 2. In the world that is 100 units: the 50
    // between the centres and a radius of 25 at either end.
    EXPECT_NEAR(capsule->center().z, 25.0f / 50, 1e-5);
    EXPECT_NEAR(capsule->height(), 2 * 25.0f / 50 + 1, 1e-5);
    // The capsule's axis (the sphere's forward) points at the previous sphere.
    const Vec3 toFirst = glm::normalize(first->transform().position() - second->transform().position());
    EXPECT_GT(glm::dot(second->transform().forward(), toFirst), 0.999f);
    // Cylinders bridge the gap from the previous sphere toward the new one, evenly.
    auto cylinders = pieces(Type::cylinder);
    ASSERT_EQ(cylinders.size(), 6u); // int(25 / 5 + 1)
    for (size_t i = 0; i < cylinders.size(); ++i) {
        // The steps are sixths of the way, starting on the first sphere; the last cylinder sits at
        // 5/6, because the new sphere already occupies the end.
        const Vec3 expected = Vec3{0, 40, 30} * (static_cast<float>(i) / 6.0f);
        EXPECT_NEAR(glm::length(cylinders[i]->transform().localPosition() - expected), 0, 1e-3);
    }
}

// Inside a stroke a sphere faces the one before it, so the half the tube from there hides is the
// joint mesh's missing +z half; the first sphere of each stroke has no tube behind it and stays whole.
TEST_F(DrawTest, SpheresInsideAStrokeDrawAsJointsAndACutMakesThemWhole) {
    // The stroke leaves four spheres and the separate press adds a fifth, so indices 0 and 4 are
    // the ones that begin a stroke.
    stroke(0, 90, 0);
    press(&ds->object(), 0, 60);
    release(0, 60);
    auto spheres = pieces(Type::sphere);
    ASSERT_EQ(spheres.size(), 5u);
    const auto mesh = [](SceneObject* o) { return o->getBehaviour<sm::MeshFilter>()->mesh; };
    const auto whole = mesh(spheres[0]);
    ASSERT_TRUE(whole && ds->joint);
    EXPECT_NE(whole, ds->joint);
    for (size_t i = 0; i < spheres.size(); ++i) {
        SCOPED_TRACE(i);
        const bool first = i == 0 || i == 4;
        EXPECT_EQ(mesh(spheres[i]), first ? whole : ds->joint);
        // A joint remembers the mesh it had before, which is what CloseAll puts back. A sphere
        // that was never changed has nothing to remember.
        EXPECT_EQ(spheres[i]->getBehaviour<DrawTile>()->whole, first ? nullptr : whole);
    }
    // A copy of the body (the vehicle saved for a restart) can still be made whole.
    SceneObject* copy = sm::instantiate(*vehicle->body, nullptr, false);
    // The copy is closed while the original still has its joints, so the copy must carry the
    // remembered mesh itself.
    DrawTile::CloseAll(copy->transform());
    for (sm::Transform* t : copy->transform().children()) {
        if (auto* tile = t->object().getBehaviour<DrawTile>(); tile && tile->type == Type::sphere) {
            EXPECT_EQ(mesh(&t->object()), whole);
        }
    }
    DrawTile::CloseAll(vehicle->body->transform());
    for (SceneObject* s : spheres) {
        EXPECT_EQ(mesh(s), whole);
        // The remembered mesh is dropped once it is restored, leaving the tile as if it had never
        // been a joint.
        EXPECT_FALSE(s->getBehaviour<DrawTile>()->whole);
    }
}

TEST_F(DrawTest, LengthCapStopsTheStroke) {
    struct Case {
        float before;
        bool adds;
        const char* why;
    };
    for (const Case& c : {Case{1500, true, "exactly at the cap still draws"},
                          Case{1500.5f, false, "past the cap nothing more"}}) {
        SCOPED_TRACE(c.why);
        press(&ds->object(), 0, 0);
        // The length is overwritten in the middle of the stroke, which reaches the cap without
        // drawing 1500 units.
        vehicle->carLenght = c.before;
        moveTo(30, 0);
        release(30, 0);
        EXPECT_EQ(pieces(Type::sphere).size(), c.adds ? 2u : 1u);
        // The cap is compared with the length before the step, so a step that starts at exactly
        // 1500 is placed in full and ends at 1515.
        EXPECT_FLOAT_EQ(vehicle->carLenght, c.before + (c.adds ? 15.0f : 0.0f));
        vehicle->Clear();
        frames(1);
    }
}

TEST_F(DrawTest, StripeNumbersRunOnAcrossStrokes) {
    press(&ds->object(), 0, 0);
    moveTo(30, 0); // four cylinders 0..3, the new sphere 4
    release(30, 0);
    std::vector<int> ids;
    for (SceneObject* o : live(vehicle->body->transform()))
        ids.push_back(o->getBehaviour<DrawTile>()->id);
    // The list follows the order of the children: the first sphere, the new sphere, then the
    // cylinders. Only cylinders move the count on: the first sphere and the first cylinder share
    // 0, and the new sphere takes 4, the next free number.
    EXPECT_EQ(ids, (std::vector<int>{0, 4, 0, 1, 2, 3}));
    // A cleared body keeps the count going.
    vehicle->Clear();
    frames(1);
    press(&ds->object(), -100, 0);
    release(-100, 0);
    auto spheres = pieces(Type::sphere);
    ASSERT_EQ(spheres.size(), 1u);
    // Four cylinders were placed before the clearing, so the count still stands at 4; a restart
    // would give 0.
    EXPECT_EQ(spheres[0]->getBehaviour<DrawTile>()->id, 4);
}

TEST_F(DrawTest, PaintUsesStripesOfThreeAndTheSideOfTheRoad) {
    store.setInt("shop_item_current", 0);
    store.setInt("enemy_skin", 1);
    struct Case {
        int id;
        float worldZ;
        bool shadeB;
        int colour;
        const char* why;
    };
    // The shade changes after three numbers: id / 3 is 0 for 0 to 2, 1 for 3 to 5 and 2 for 6 to
    // 8, and an odd result takes shade B. The colour is chosen by world z, with the enemy's side
    // beginning at exactly 5.
    for (const Case& c :
         {Case{0, 0, false, 0, "stripes 0-2 take shade A"}, Case{2, 0, false, 0, "still A"},
          Case{3, 0, true, 0, "stripes 3-5 take shade B"}, Case{5, 0, true, 0, "still B"},
          Case{6, 0, false, 0, "6-8 are A again"}, Case{4, 5, true, 1, "z = 5 is the enemy's car"},
          Case{1, 7, false, 1, "enemy colour, shade A"},
          Case{1, 4.99f, false, 0, "just the player's side"}}) {
        SCOPED_TRACE(c.why);
        // The piece is placed in the world before painting, because Paint reads its side of the
        // road from the position.
        SceneObject* piece = sm::instantiate(*templ("piece_sphere"), Vec3{0, 0, c.worldZ}, Quat{1, 0, 0, 0});
        auto* tile = piece->getBehaviour<DrawTile>();
        tile->id = c.id;
        tile->Paint();
        const auto& list = c.shadeB ? level->color_B : level->color_A;
        EXPECT_EQ(tile->my_rend->sharedMaterial(), list[static_cast<size_t>(c.colour)].get());
        sm::destroy(piece);
    }
}

TEST_F(DrawTest, UnknownColourKeepsTheAuthoredMaterial) {
    store.setInt("shop_item_current", 7); // the palette has two colours
    SceneObject* piece = sm::instantiate(*templ("piece_sphere"));
    auto* tile = piece->getBehaviour<DrawTile>();
    // Kept for comparison by address: an index beyond the palette must leave the very same
    // material in place.
    sm::Material* before = tile->my_rend->sharedMaterial();
    tile->Paint();
    EXPECT_EQ(tile->my_rend->sharedMaterial(), before);
}

TEST_F(DrawTest, CreativeFingerFollowsAndFadesOut) {
    level->CREATIVE_MODE = true;
    std::string error;
    SceneObject* fingerTemplate = sm::Content::buildFromText(
        R"({"name": "finger", "children": [{"name": "sprite", "behaviours": [{"type": "Image"}]}]})",
        "finger", error, true);
    ASSERT_TRUE(fingerTemplate) << error;
    level->creativeFinger = fingerTemplate;
    press(&ds->object(), 0, 0);
    moveTo(60, -20);
    auto fingers = live(fingerCanvas->transform());
    ASSERT_EQ(fingers.size(), 1u);
    // The finger uses the stroke's canvas coordinates directly, so it sits at the last point of
    // the move.
    EXPECT_NEAR(glm::length(fingers[0]->transform().localPosition() - Vec3{60, -20, 0}), 0, 1e-3);
    release(60, -20);
    // The two waits bracket the fade: the finger is still there 0.1 s after release and gone by
    // 0.3 s.
    seconds(0.1);
    EXPECT_EQ(live(fingerCanvas->transform()).size(), 1u) << "still fading";
    seconds(0.2);
    EXPECT_TRUE(live(fingerCanvas->transform()).empty());
}

} // namespace
} // namespace game::test
