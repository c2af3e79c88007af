/*
 * Checks which layers collide, both by asking the matrix and by letting bodies rest on or fall
 * through a road. The fixture first names the layers and makes all pairs collide, then the content
 * file's ignore list is loaded on top, and the tests start from that state. Layer names and the
 * matrix are reached through static calls and not through the engine, so a test that changes them
 * affects what later queries see. Layers are also changed on colliders that already exist, which
 * has to take effect in the running world.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

namespace sm::test {
namespace {

// The base constructor runs first, so the names and the all-colliding matrix are in place before
// the file is read. The check is an EXPECT because gtest's ASSERT macros return from the function
// and cannot be used in a constructor.
struct LayerTest : PhysicsTest {
    LayerTest() {
        std::string error;
        EXPECT_TRUE(Physics::loadCollisionsFile(std::string(TEST_CONTENT_DIR) + "/layers.json", error))
            << error;
    }
    int layer(const char* name) { return Layers::index(name); }
};

TEST_F(LayerTest, IgnoreRoadFallsThroughTheRoadThatIgnoreRaycastRestsOn) {
    ground(0, 200, "Road");
    RigidBody* resting = crate(Vec3(0, 1, 0), Vec3(1), 1, "Resting");
    resting->object().setLayer(layer("Ignore Raycast"));
    // 5 m from the other crate, so neither can hold the other up. Two seconds of free fall take it
    // about 20 m down, far past the 1 m thick slab.
    RigidBody* falling = crate(Vec3(5, 1, 0), Vec3(1), 1, "Falling");
    falling->object().setLayer(layer("IgnoreRoad"));
    steps(100);
    EXPECT_NEAR(resting->position().y, 0.5f, 5e-3f);
    EXPECT_LT(falling->position().y, -5);
}

TEST_F(LayerTest, ContentMatrixIsSymmetricAndKeepsOtherPairs) {
    struct Case {
        const char* a;
        const char* b;
        bool collide;
        const char* why;
    };
    const Case cases[] = {
        {"IgnoreRoad", "Road", false, "the body rides on its wheels"},
        {"Road", "IgnoreRoad", false, "symmetric"},
        {"Ignore Raycast", "Road", true, "pieces rest on the road"},
        {"UI", "Default", false, "UI colliders are for picking only"},
        {"Ragdoll", "UI", false, "UI ignores every layer"},
        {"Wheels", "Road", true, "untouched pairs collide"},
        {"IgnoreRoad", "Default", true, "only the road is ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(Physics::layersCollide(layer(c.a), layer(c.b)), c.collide);
        // The same answer read from the mask: bit b of a's mask is set when the pair collides. For
        // IgnoreRoad (6) and Road (8), bit 8 of layer 6's mask must be 0.
        EXPECT_EQ(((Physics::collisionMask(layer(c.a)) >> layer(c.b)) & 1u) != 0, c.collide);
    }
}

TEST_F(LayerTest, MalformedSectionsAreRefusedAndLeaveTheMatrixAlone) {
    struct Case {
        const char* json;
        const char* why;
    };
    const Case cases[] = {
        {R"({"collisions": []})", "section is not an object"},
        {R"({"collisions": {"ignore": {"a": "b"}}})", "ignore is not a list"},
        {R"({"collisions": {"ignore": [["UI"]]}})", "pair of one"},
        {R"({"collisions": {"ignore": [["UI", 3]]}})", "name is not a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string error;
        EXPECT_FALSE(Physics::loadCollisions(Json::parse(c.json), error));
        EXPECT_NE(error.find("/collisions"), std::string::npos) << error;
        // This pair is ignored by the content file, so it would collide again if a refused load
        // had first cleared the matrix.
        EXPECT_FALSE(Physics::layersCollide(layer("IgnoreRoad"), layer("Road")));
    }
}

TEST_F(LayerTest, NamesResolveWhenTheLayerTableChanges) {
    std::string error;
    // A rule naming a layer that does not exist yet is accepted and kept by name.
    ASSERT_TRUE(
        Physics::loadCollisions(Json::parse(R"({"collisions": {"ignore": [["Late", "Default"]]}})"), error));
    EXPECT_TRUE(Physics::layersCollide(0, 12)) << "no layer called Late yet";
    std::vector<std::string> names = gameLayers();
    // Pads the ten names to twelve entries, so that Late lands on index 12, the one queried above
    // and below.
    names.resize(12);
    names.push_back("Late");
    Layers::setNames(names);
    EXPECT_FALSE(Physics::layersCollide(0, 12));
    Layers::setNames(gameLayers());
}

TEST_F(LayerTest, MovingPiecesBetweenLayersLetsABodyDropThroughTheRoad) {
    // The vehicle moves its spheres to "IgnoreRoad" once it stands on two wheels.
    ground(0, 200, "Road");
    SceneObject* root = object("Vehicle", Vec3(0, 1, 0));
    body(root, 1);
    std::vector<SceneObject*> spheres;
    for (int i = 0; i < 5; ++i) {
        SceneObject* s = object("sphere", Vec3(static_cast<float>(i) * 0.3f, 0, 0), &root->transform());
        s->setLayer(layer("Ignore Raycast"));
        sphere(s, 0.2f);
        spheres.push_back(s);
    }
    steps(100);
    // The root has no collider of its own; the row of spheres with radius 0.2 carries it at that
    // height.
    EXPECT_NEAR(root->transform().position().y, 0.2f, 1e-2f);
    for (SceneObject* s : spheres)
        s->setLayer(layer("IgnoreRoad"));
    steps(50);
    // One second of free fall is about 5 m, so the layer change has to reach a body already at
    // rest.
    EXPECT_LT(root->transform().position().y, -2);
}

TEST_F(LayerTest, EachPieceOfACompoundKeepsItsOwnLayer) {
    ground(0, 200, "Road");
    SceneObject* root = object("Vehicle", Vec3(0, 1, 0));
    RigidBody* rb = body(root, 1);
    // The supporting piece sits 1 m to the side of the root, so without this the body would tip
    // over it.
    rb->setFreezeRotation({true, true, true});
    SceneObject* through = object("through", Vec3(0, -0.5f, 0), &root->transform());
    through->setLayer(layer("IgnoreRoad"));
    box(through, Vec3(0.4f));
    SceneObject* rests = object("rests", Vec3(1, 0, 0), &root->transform());
    rests->setLayer(layer("Ignore Raycast"));
    box(rests, Vec3(0.4f));
    steps(100);
    // The supporting box reaches 0.2 below the root. The other one reaches 0.7 below, so if it
    // collided the root would stop at 0.7; instead it ends up inside the slab.
    EXPECT_NEAR(root->transform().position().y, 0.2f, 1e-2f) << "held up by the one piece that collides";
}

} // namespace
} // namespace sm::test
