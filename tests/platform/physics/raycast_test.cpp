/*
 * Casts rays at small hand-placed scenes and compares the object, point, normal, distance, tag and
 * body in the result with values worked out from the shapes' sizes. Scenes come from the fixture's
 * builders, and gtest gives each test a fresh fixture and so an engine of its own. Rays are cast
 * straight after objects are built, moved or re-parented, with no frame run in between, so the
 * query itself has to bring colliders up to date. A miss is an empty result, so a hit is asserted
 * before its fields are read.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

namespace sm::test {
namespace {

using RaycastTest = PhysicsTest;

// Expected points follow from centre and half extent: the box centred at y = 1 and 1 high has its
// top at 1.5, and the capsule along x centred at x = 20 and 3 long starts at 20 - 1.5 = 18.5. The
// height therefore includes both caps.
TEST_F(RaycastTest, HitsEachShapeAtItsSurface) {
    struct Case {
        const char* shape;
        // The direction need not have unit length, and the distance is still in world units: the
        // sphere case casts along (0, -2, 0) from y = 5 to 1.5 and expects 3.5, not 1.75.
        Vec3 origin, direction;
        Vec3 point, normal;
        const char* why;
    };
    // Every shape sits at x = 10·i, centre y = 1.
    const Case cases[] = {
        {"box", Vec3(0, 5, 0), Vec3(0, -1, 0), Vec3(0, 1.5f, 0), Vec3(0, 1, 0), "box from above"},
        {"box", Vec3(-5, 1.2f, 0.1f), Vec3(1, 0, 0), Vec3(-1, 1.2f, 0.1f), Vec3(-1, 0, 0),
         "box from the side"},
        {"sphere", Vec3(10, 5, 0), Vec3(0, -2, 0), Vec3(10, 1.5f, 0), Vec3(0, 1, 0),
         "sphere, unnormalised direction"},
        {"sphere", Vec3(5, 1, 0), Vec3(1, 0, 0), Vec3(9.5f, 1, 0), Vec3(-1, 0, 0), "sphere from the side"},
        {"capsuleX", Vec3(15, 1, 0), Vec3(1, 0, 0), Vec3(18.5f, 1, 0), Vec3(-1, 0, 0),
         "capsule along x: its cap"},
        {"capsuleX", Vec3(20, 5, 0), Vec3(0, -1, 0), Vec3(20, 1.5f, 0), Vec3(0, 1, 0),
         "capsule along x: its side"},
        {"capsuleY", Vec3(30, 5, 0), Vec3(0, -1, 0), Vec3(30, 2.5f, 0), Vec3(0, 1, 0),
         "capsule along y: its cap"},
        {"capsuleZ", Vec3(40, 1, -5), Vec3(0, 0, 1), Vec3(40, 1, -1.5f), Vec3(0, 0, -1),
         "capsule along z: its cap"},
        {"mesh", Vec3(50.2f, 5, 0.3f), Vec3(0, -1, 0), Vec3(50.2f, 1, 0.3f), Vec3(0, 1, 0),
         "mesh from above"},
        {"mesh", Vec3(50.2f, -5, 0.3f), Vec3(0, 1, 0), Vec3(50.2f, 1, 0.3f), Vec3(0, -1, 0),
         "mesh from below"},
    };
    box(object("box", Vec3(0, 1, 0)), Vec3(2, 1, 2));
    sphere(object("sphere", Vec3(10, 1, 0)), 0.5f);
    int axis = 0;
    // The axis counter gives both the place and the direction, 0 to 2 for x, y and z, so the
    // capsules stand at x = 20, 30 and 40. It must be raised only after the position has used it.
    for (const char* name : {"capsuleX", "capsuleY", "capsuleZ"}) {
        auto* cap =
            object(name, Vec3(20 + 10.0f * static_cast<float>(axis), 1, 0))->addBehaviour<CapsuleCollider>();
        cap->setRadius(0.5f);
        cap->setHeight(3);
        cap->setDirection(axis++);
    }
    auto* mesh = object("mesh", Vec3(50, 1, 0))->addBehaviour<MeshCollider>();
    // A flat quad of two triangles, both wound so that their normals point up. The case from below
    // expects a hit too, with the normal turned down to face the ray.
    mesh->setMesh({Vec3(-1, 0, -1), Vec3(1, 0, -1), Vec3(1, 0, 1), Vec3(-1, 0, 1)}, {0, 2, 1, 0, 3, 2});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto hit = Physics::raycast(c.origin, c.direction);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object->name(), c.shape);
        EXPECT_NEAR(glm::length(hit->point - c.point), 0, 2e-3f);
        EXPECT_NEAR(glm::dot(hit->normal, c.normal), 1, 1e-3f);
        EXPECT_NEAR(hit->distance, glm::length(c.point - c.origin), 2e-3f);
        // None of these objects has a RigidBody, so the hit names a collider's object but no body.
        EXPECT_EQ(hit->body, nullptr);
    }
}

TEST_F(RaycastTest, LengthMaskAndTriggersDecideWhatIsHit) {
    SceneObject* near = object("Near", Vec3(0, 0, 5));
    near->setLayer(Layers::index("Ignore Raycast"));
    near->setTag("body");
    box(near, Vec3(1));
    SceneObject* zone = object("Zone", Vec3(0, 0, 10));
    box(zone, Vec3(1))->setTrigger(true);
    SceneObject* far = object("Far", Vec3(0, 0, 500));
    box(far, Vec3(1));
    body(far, 1, true);
    struct Case {
        float maxDistance;
        unsigned mask;
        const char* expected; // "" for no hit
        const char* why;
    };
    // Near's front face is at z = 5 - 0.5 = 4.5, which is why a length of 4 misses and 4.6 hits.
    // Zone lies behind it and is reached only when the mask leaves Near's layer out.
    const Case cases[] = {
        {Physics::kInfinity, Physics::kAllLayers, "Near", "nearest first"},
        {Physics::kInfinity, Physics::defaultRaycastLayers(), "Zone",
         "picking skips Ignore Raycast; triggers count"},
        {4, Physics::kAllLayers, "", "too short to reach"},
        {4.6f, Physics::kAllLayers, "Near", "just long enough"},
        {Physics::kInfinity, Layers::mask({"Default"}) & ~Layers::mask({"Ignore Raycast"}), "Zone",
         "Default only"},
        {Physics::kInfinity, Layers::mask({"Road"}), "", "no collider on the mask"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto hit = Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), c.maxDistance, c.mask);
        // A miss is turned into an empty name, so hits and misses share one comparison.
        EXPECT_EQ(hit ? hit->object->name() : std::string(), c.expected);
    }
    // The layer is left out only by the default picking mask; a mask that asks for it still finds
    // Near.
    auto hit =
        Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 1), Physics::kInfinity, Layers::mask({"Ignore Raycast"}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->tag, "body");
    // Switching both off takes them out of the query with no step run, leaving Far's front face at
    // 500 - 0.5 = 499.5.
    zone->setActive(false);
    near->setActive(false);
    hit = Physics::raycast(Vec3(0, 0, 0), Vec3(0, 0, 1));
    ASSERT_TRUE(hit) << "unlimited length reaches the far end of the world";
    EXPECT_EQ(hit->object, far);
    EXPECT_NEAR(hit->point.z, 499.5f, 1e-3f);
    EXPECT_EQ(hit->body, far->getBehaviour<RigidBody>());
}

// The mask is tested per piece, not per body: the front sphere would be met at z = 1.5, but its
// layer is masked out, so the ray goes on to the back one at 4 - 0.5 = 3.5. The hit names the
// piece as its object and the root's RigidBody as its body.
TEST_F(RaycastTest, PiecesOfACompoundAnswerForTheirOwnLayers) {
    SceneObject* root = object("Vehicle", Vec3(0, 0, 0));
    body(root, 1, true);
    SceneObject* front = object("front", Vec3(0, 0, 2), &root->transform());
    front->setLayer(Layers::index("Ignore Raycast"));
    sphere(front, 0.5f);
    SceneObject* back = object("back", Vec3(0, 0, 4), &root->transform());
    sphere(back, 0.5f);
    auto hit =
        Physics::raycast(Vec3(0, 0, -3), Vec3(0, 0, 1), Physics::kInfinity, Physics::defaultRaycastLayers());
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, back) << "through the ignored piece to the next";
    EXPECT_NEAR(hit->point.z, 3.5f, 1e-3f);
    EXPECT_EQ(hit->body, root->getBehaviour<RigidBody>());
}

TEST_F(RaycastTest, SeesObjectsMadeThisFrameAndIgnoresOnesItStartsIn) {
    // With a frame already run, the box is new to a world in use, and no later frame picks it up
    // before the rays.
    engine.runFrame();
    SceneObject* fresh = object("Fresh", Vec3(0, 0, 0));
    box(fresh, Vec3(2));
    auto hit = Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit) << "no step needed";
    EXPECT_NEAR(hit->point.y, 1, 1e-3f);
    fresh->transform().setPosition(Vec3(0, 3, 0));
    hit = Physics::raycast(Vec3(0, 10, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 4, 1e-3f) << "moved by its transform";
    EXPECT_FALSE(Physics::raycast(Vec3(0, 3, 0), Vec3(0, -1, 0))) << "the origin is inside the only collider";
}

// Rays between steps see a collider where its transforms put it, whatever was edited since the
// last check: the layer skips its collider check after edits elsewhere (a camera), so each edit
// that can move a collider must still be seen, re-parenting onto transforms it never saw included.
TEST_F(RaycastTest, SeesEveryMoveOfACollidersChainAfterEditsElsewhere) {
    struct Case {
        const char* why;
        bool onBody;                         // the chain hangs under a kinematic body, else from the root
        void (*edit)(RaycastTest&, SceneObject* stand, SceneObject* holder);
    };
    const Case cases[] = {
        {"the top of a free chain moved", false,
         [](RaycastTest&, SceneObject* stand, SceneObject*) { stand->transform().translate(Vec3(0, 0, 3), true); }},
        {"the middle of a free chain moved", false,
         [](RaycastTest&, SceneObject*, SceneObject* holder) { holder->transform().translate(Vec3(0, 0, 3), true); }},
        {"re-parented onto a new transform, which then moves", false,
         [](RaycastTest& t, SceneObject* stand, SceneObject* holder) {
             // The carrier starts where the stand is, so the holder keeps its world position
             // whether re-parenting preserves the world or the local pose.
             SceneObject* carrier = t.object("carrier", stand->transform().position());
             holder->transform().setParent(&carrier->transform());
             // This ray makes the query meet the new chain before the carrier moves. A failed
             // assertion here leaves only the lambda, not the test.
             ASSERT_TRUE(Physics::raycast(holder->transform().position() + Vec3(0, 10, 0), Vec3(0, -1, 0)));
             t.object("camera")->transform().setPosition(Vec3(5, 5, 5));
             carrier->transform().translate(Vec3(0, 0, 3), true);
         }},
        {"the piece's own holder under a body moved", true,
         [](RaycastTest&, SceneObject*, SceneObject* holder) { holder->transform().translate(Vec3(0, 0, 3), true); }},
        {"re-parented from a body onto a free transform, which then moves", true,
         [](RaycastTest& t, SceneObject* stand, SceneObject* holder) {
             SceneObject* carrier = t.object("carrier", stand->transform().position());
             holder->transform().setParent(&carrier->transform());
             ASSERT_TRUE(Physics::raycast(holder->transform().position() + Vec3(0, 10, 0), Vec3(0, -1, 0)));
             carrier->transform().translate(Vec3(0, 0, 3), true);
         }},
    };
    SceneObject* camera = object("camera");
    float x = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        x += 10;
        SceneObject* stand = object("stand", Vec3(x, 0, 0));
        if (c.onBody) body(stand, 1, true);
        SceneObject* holder = object("holder", Vec3(0, 1, 0), &stand->transform());
        SceneObject* piece = object("piece", Vec3(0, 1, 0), &holder->transform());
        box(piece, Vec3(1));
        // The piece's centre is at y = 0 + 1 + 1 = 2, so its top is at 2.5. Each edit shifts it 3
        // along z, more than its half size of 0.5, so the old ray must miss and the new one hit.
        const Vec3 before(x, 10, 0), after(x, 10, 3);
        auto hit = Physics::raycast(before, Vec3(0, -1, 0));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->object, piece);
        camera->transform().setPosition(Vec3(x, 5, -10)); // an edit the colliders do not care about
        ASSERT_TRUE(Physics::raycast(before, Vec3(0, -1, 0)));
        c.edit(*this, stand, holder);
        // Another unrelated edit follows the one under test, so the collider's move is not the
        // latest change when the next ray is cast.
        camera->transform().setPosition(Vec3(x, 6, -10));
        hit = Physics::raycast(after, Vec3(0, -1, 0));
        ASSERT_TRUE(hit) << "the piece is not seen where it went";
        EXPECT_EQ(hit->object, piece);
        EXPECT_NEAR(hit->point.y, 2.5f, 1e-3f);
        EXPECT_FALSE(Physics::raycast(before, Vec3(0, -1, 0))) << "the piece is still seen where it was";
        stand->transform().translate(Vec3(0, -100, 0), true); // out of the next cases' way
        // In the carrier cases the holder no longer hangs under the stand, so moving the stand did
        // not take it along.
        holder->transform().setParent(&stand->transform());
    }
}

} // namespace
} // namespace sm::test
