#include "physics_fixture.h"

#include "platform/content.h"
#include "platform/scene_object.h"

#include <functional>
#include <numbers>

namespace sm::test {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

using CompoundTest = PhysicsTest;

TEST_F(CompoundTest, AutomaticCentreOfMassIsTheVolumeWeightedCentroid) {
    struct Piece {
        int kind; // 0 box (size s), 1 sphere (radius s), 2 capsule along z (radius s, height h)
        Vec3 at;
        float s, h, scale;
    };
    struct Case {
        std::vector<Piece> pieces;
        Vec3 expected;
        const char* why;
    };
    const float ball = 4.0f / 3.0f * kPi * 0.125f; // sphere of radius 0.5
    const float capsule = kPi * 0.25f * 2 + ball;  // radius 0.5, 3 long (2 of cylinder)
    const Case cases[] = {
        {{{0, Vec3(0, 0, 3), 1, 0, 1}}, Vec3(0, 0, 3), "one offset piece: its centre"},
        {{{0, Vec3(0), 1, 0, 1}, {1, Vec3(2, 0, 0), 0.5f, 0, 1}},
         Vec3(2 * ball / (1 + ball), 0, 0),
         "box and ball weigh by volume"},
        {{{0, Vec3(0), 1, 0, 2}, {0, Vec3(0, 3, 0), 1, 0, 1}},
         Vec3(0, 3.0f / 9.0f, 0),
         "a piece scaled 2 weighs 8"},
        {{{2, Vec3(0, 0, 1), 0.5f, 3, 1}, {0, Vec3(0, 0, -2), 1, 0, 1}},
         Vec3(0, 0, (capsule - 2) / (capsule + 1)),
         "capsule volume includes its caps"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        ++n;
        SceneObject* root = object("Body" + std::to_string(n), Vec3(100.0f * static_cast<float>(n), 50, 0));
        RigidBody* rb = body(root, 3);
        rb->setUseGravity(false);
        for (const Piece& p : c.pieces) {
            SceneObject* piece = object("Piece", p.at, &root->transform());
            piece->transform().setLocalScale(Vec3(p.scale));
            if (p.kind == 0)
                box(piece, Vec3(p.s));
            else if (p.kind == 1)
                sphere(piece, p.s);
            else {
                auto* cap = piece->addBehaviour<CapsuleCollider>();
                cap->setRadius(p.s);
                cap->setHeight(p.h);
                cap->setDirection(2);
            }
        }
        EXPECT_NEAR(glm::length(rb->centerOfMass() - c.expected), 0, 1e-4f);
        EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - (root->transform().position() + c.expected)), 0,
                    1e-4f);
    }
}

TEST_F(CompoundTest, CentreOfMassCanBeSetAndReset) {
    SceneObject* root = object("Body", Vec3(0, 10, 0));
    root->transform().setEulerAngles(Vec3(0, 90, 0));
    box(root, Vec3(2, 1, 1));
    SceneObject* piece = object("Tail", Vec3(3, 0, 0), &root->transform());
    box(piece, Vec3(1));
    RigidBody* rb = body(root, 1);
    rb->setUseGravity(false);
    const Vec3 automatic = rb->centerOfMass();
    EXPECT_NEAR(automatic.x, 3.0f / 3.0f, 1e-4f);

    rb->setCenterOfMass(Vec3(0, -1, 0));
    EXPECT_EQ(rb->centerOfMass(), Vec3(0, -1, 0));
    EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - Vec3(0, 9, 0)), 0, 1e-4f)
        << "local frame turns with the body";
    // Spinning about a vertical axis, the body turns about its centre of mass: that point stays.
    rb->setAngularVelocity(Vec3(0, 2, 0));
    steps(25);
    EXPECT_NEAR(glm::length(rb->worldCenterOfMass() - Vec3(0, 9, 0)), 0, 1e-3f);

    rb->resetCenterOfMass();
    EXPECT_NEAR(glm::length(rb->centerOfMass() - automatic), 0, 1e-4f);
}

TEST_F(CompoundTest, ShapeFollowsPiecesAddedDestroyedReparentedAndMoved) {
    SceneObject* root = object("Vehicle", Vec3(0, 20, 0));
    RigidBody* rb = body(root, 2);
    rb->setUseGravity(false);
    SceneObject* pod = object("pod", Vec3(0), &root->transform());
    std::vector<SceneObject*> pieces;
    // A drawn body grows a piece per step.
    for (int i = 0; i < 300; ++i) {
        SceneObject* p = object("piece", Vec3(static_cast<float>(i) * 0.1f, 0, 0), &pod->transform());
        sphere(p, 0.05f);
        pieces.push_back(p);
        steps(1);
    }
    EXPECT_NEAR(rb->centerOfMass().x, 14.95f, 1e-3f) << "mean of 0 .. 29.9";
    auto hits = [&](float x) {
        auto hit = Physics::raycast(Vec3(x, 30, 0), Vec3(0, -1, 0));
        return hit && hit->body == rb;
    };
    EXPECT_TRUE(hits(29.9f));

    // A saw cuts the last hundred pieces.
    for (int i = 200; i < 300; ++i)
        engine.destroy(pieces[static_cast<size_t>(i)]);
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().x, 9.95f, 1e-3f);
    EXPECT_FALSE(hits(25));

    // The vehicle dissolves its pod: pieces move up to the root keeping their world pose.
    for (int i = 0; i < 200; ++i)
        pieces[static_cast<size_t>(i)]->transform().setParent(&root->transform(), true);
    engine.destroy(pod);
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().x, 9.95f, 1e-3f) << "same pieces, same place";

    // A piece leaves the body for the world: it is static from now on.
    pieces[0]->transform().setParent(nullptr, true);
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().x, 10.0f, 1e-3f);
    auto hit = Physics::raycast(Vec3(0, 30, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, pieces[0]);
    EXPECT_EQ(hit->body, nullptr);

    // Moving a piece inside the body moves the centre of mass.
    pieces[1]->transform().setLocalPosition(Vec3(0.1f + 199 * 0.5f, 0, 0));
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().x, 10.0f + 199 * 0.5f / 199, 1e-3f);
}

TEST_F(CompoundTest, BodySettingChangedBetweenACutAndTheNextStepSkipsTheCutPieces) {
    // A saw cuts pieces off a swept (continuous) car; before the next step rebuilds the body the car
    // freezes an axis, which walks the body's pieces again: the cut ones must not be reached.
    std::string error;
    SceneObject* root = Content::buildFromText(R"({"name": "Car", "position": [0, 20, 0], "behaviours": [
        {"type": "RigidBody", "useGravity": false, "continuous": true}]})", "car.json", error);
    ASSERT_NE(root, nullptr) << error;
    auto* rb = root->getBehaviour<RigidBody>();
    std::vector<SceneObject*> pieces;
    for (int i = 0; i < 40; ++i) {
        SceneObject* p = object("piece", Vec3(static_cast<float>(i) * 0.1f, 0, 0), &root->transform());
        sphere(p, 0.05f);
        pieces.push_back(p);
    }
    steps(1);
    for (int i = 20; i < 40; ++i)
        engine.destroy(pieces[static_cast<size_t>(i)]);
    engine.runFrame();
    rb->setFreezePosition({false, false, true});
    rb->setFreezeRotation({true, true, false});
    steps(1);
    EXPECT_NEAR(rb->centerOfMass().x, 0.95f, 1e-3f) << "the mean of the pieces left, 0 .. 1.9";
    EXPECT_EQ(rb->freezePosition(), (std::array<bool, 3>{false, false, true}));
}

TEST_F(CompoundTest, PiecesTakeTheWorldScaleOfTheirObjects) {
    // The drawing space: a panel scaled down, pieces authored at tens of units.
    SceneObject* panel = object("Panel", Vec3(0, 10, 0));
    panel->transform().setLocalScale(Vec3(0.01f));
    SceneObject* root = object("Vehicle", Vec3(0), &panel->transform());
    body(root, 1, true);
    SceneObject* piece = object("piece", Vec3(0), &root->transform());
    piece->transform().setLocalScale(Vec3(50));
    sphere(piece, 0.5f);
    auto hit = Physics::raycast(Vec3(0, 20, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 10 + 0.25f, 1e-3f) << "radius 0.5 x 50 x 0.01";
    panel->transform().setLocalScale(Vec3(0.02f));
    hit = Physics::raycast(Vec3(0, 20, 0), Vec3(0, -1, 0));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 10 + 0.5f, 1e-3f) << "rescaling the panel resizes the piece";
}

TEST_F(CompoundTest, ChildBodiesAreBodiesOfTheirOwn) {
    ground();
    SceneObject* parent = object("Hips", Vec3(0, 5, 0));
    box(parent, Vec3(1));
    RigidBody* hips = body(parent, 1, true);
    SceneObject* child = object("Chest", Vec3(3, 0, 0), &parent->transform());
    box(child, Vec3(1));
    RigidBody* chest = body(child, 1);
    EXPECT_NEAR(glm::length(hips->centerOfMass()), 0, 1e-5f) << "the chest is not part of the hips";
    steps(100);
    EXPECT_NEAR(chest->position().y, 0.5f, 5e-3f) << "the dynamic child falls on its own";
    EXPECT_NEAR(hips->position().y, 5, 1e-6f);
}

TEST_F(CompoundTest, KinematicBodyGrownPieceByPieceMatchesOneBuiltAtOnce) {
    // A body drawn piece by piece while kinematic: each piece is hit by rays as soon as it is there,
    // the centre of mass follows, and once the body turns dynamic it moves exactly as the same body
    // built in one go.
    const std::vector<Vec3> at = {{0, 0, 0},    {0.4f, 0.1f, 0}, {0.8f, 0.3f, 0}, {1.2f, 0.2f, 0},
                                  {1.6f, 0, 0}, {1.6f, -0.4f, 0}, {1.0f, -0.5f, 0}, {0.3f, -0.3f, 0}};
    SceneObject* grown = object("Grown", Vec3(0, 10, 0));
    RigidBody* g = body(grown, 2, true);
    SceneObject* whole = object("Whole", Vec3(20, 10, 0));
    for (size_t i = 0; i < at.size(); ++i)
        sphere(object("Piece", at[i], &whole->transform()), 0.1f + 0.02f * static_cast<float>(i));
    RigidBody* w = body(whole, 2, true);
    steps(1);
    Vec3 sum(0);
    float volume = 0;
    for (size_t i = 0; i < at.size(); ++i) {
        SCOPED_TRACE(i);
        const float r = 0.1f + 0.02f * static_cast<float>(i);
        sphere(object("Piece", at[i], &grown->transform()), r);
        steps(1);
        const auto hit = Physics::raycast(Vec3(at[i].x, 0, 0), Vec3(0, 1, 0));
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit->body, g);
        EXPECT_NEAR(hit->point.y, 10 + at[i].y - r, 1e-4f) << "the new piece is in the shape at once";
        sum += at[i] * r * r * r;
        volume += r * r * r;
        EXPECT_NEAR(glm::length(g->centerOfMass() - sum / volume), 0, 1e-4f);
    }
    EXPECT_NEAR(glm::length(g->inertiaTensor() - w->inertiaTensor()), 0, 1e-5f) << "asked for: worked out";
    g->setKinematic(false);
    w->setKinematic(false);
    g->setAngularVelocity(Vec3(0, 0, 2));
    w->setAngularVelocity(Vec3(0, 0, 2));
    steps(60);
    EXPECT_NEAR(glm::length(grown->transform().position() + Vec3(20, 0, 0) - whole->transform().position()), 0,
                1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(grown->transform().rotation(), whole->transform().rotation())), 1, 1e-6f);
}

TEST_F(CompoundTest, ASweptBodyTakesSettingsBetweenLosingPiecesAndItsNextStep) {
    // A drawn body cleared by the bin, or cut by a saw: its pieces go at the end of a frame and its
    // shape is rebuilt at the next step; game code sets the body's constraints and drag in between.
    struct Case {
        const char* what;
        std::function<void(RigidBody&)> set;
    };
    const Case cases[] = {
        {"freeze position",
         [](RigidBody& rb) {
             rb.setFreezePosition({false, false, true});
         }},
        {"freeze rotation",
         [](RigidBody& rb) {
             rb.setFreezeRotation({true, true, false});
         }},
        {"drag", [](RigidBody& rb) { rb.setDrag(0.5f); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float x0 = 50.0f * static_cast<float>(n++);
        std::string error;
        SceneObject* root = Content::buildFromText(
            R"({"name": "Vehicle", "behaviours": [{"type": "RigidBody", "isKinematic": true, "continuous": true}]})",
            "vehicle.json", error);
        ASSERT_NE(root, nullptr) << error;
        root->transform().setPosition(Vec3(x0, 20, 0));
        RigidBody* rb = root->getBehaviour<RigidBody>();
        std::vector<SceneObject*> pieces;
        for (int i = 0; i < 10; ++i) {
            pieces.push_back(object("piece", Vec3(static_cast<float>(i) * 0.2f, 0, 0), &root->transform()));
            sphere(pieces.back(), 0.1f);
        }
        steps(1);
        for (int i = 5; i < 10; ++i)
            engine.destroy(pieces[static_cast<size_t>(i)]);
        steps(1);
        c.set(*rb);
        steps(1);
        auto hits = [&](float x) {
            auto hit = Physics::raycast(Vec3(x0 + x, 30, 0), Vec3(0, -1, 0));
            return hit && hit->body == rb;
        };
        EXPECT_TRUE(hits(0.8f));
        EXPECT_FALSE(hits(1.6f)) << "the cut pieces are gone from the shape";
        EXPECT_NEAR(rb->centerOfMass().x, 0.4f, 1e-4f);
        // The last pieces go as well, and the body is set again before its shape is rebuilt.
        for (int i = 0; i < 5; ++i)
            engine.destroy(pieces[static_cast<size_t>(i)]);
        steps(1);
        c.set(*rb);
        steps(1);
        EXPECT_FALSE(hits(0.8f));
    }
}

} // namespace
} // namespace sm::test
