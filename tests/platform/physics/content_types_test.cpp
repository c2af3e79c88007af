// The physics behaviours as content authors write them.
#include "physics_fixture.h"

#include "platform/content.h"
#include "platform/log.h"
#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>

namespace sm::test {
namespace {

using ContentTypesTest = PhysicsTest;

TEST_F(ContentTypesTest, AuthoredBodiesCollidersAndJointsLoadAndSimulate) {
    std::string error;
    // The road is 1 thick and centred at -0.5, which puts its top at y 0.
    ASSERT_NE(
        Content::buildFromText(R"({"name": "Road", "layer": "Road", "tag": "ground", "position": [0, -0.5, 0],
        "behaviours": [{"type": "BoxCollider", "size": [40, 1, 40]}]})",
                               "road.json", error),
        nullptr)
        << error;
    // Bone comes before Hook in the children, yet its joint names the id "hook". The reference can
    // only be settled once the later sibling exists, so this text also covers links that point
    // forward.
    SceneObject* rig = Content::buildFromText(R"({"name": "Rig", "position": [0, 3, 0], "children": [
        {"name": "Crate", "id": "crate", "behaviours": [
            {"type": "RigidBody", "mass": 2.5, "angularDrag": 0.1, "freezeRotation": [true, false, false]},
            {"type": "BoxCollider", "size": [1, 1, 1], "center": [0, 0, 0]}]},
        {"name": "Bone", "position": [3, 0, 0], "behaviours": [
            {"type": "RigidBody", "useGravity": false},
            {"type": "CapsuleCollider", "radius": 0.1, "height": 1, "direction": 2},
            {"type": "ConfigurableJoint", "connectedBody": "hook", "anchor": [0, 0, -0.5],
             "xMotion": 0, "yMotion": 0, "zMotion": 0, "angularXMotion": 2,
             "angularXDrive": {"positionSpring": 10, "positionDamper": 1},
             "targetRotation": [20, 0, 0]}]},
        {"name": "Wheel", "position": [0, -0.5, 1], "layer": "Wheels", "behaviours": [
            {"type": "WheelCollider", "radius": 0.3, "suspensionDistance": 0.2, "spring": 1000, "damper": 50,
             "targetPosition": 0.4, "forwardFriction": 0.8}]},
        {"name": "Hook", "id": "hook", "position": [3, 0, -1], "behaviours": [
            {"type": "RigidBody"}, {"type": "SphereCollider", "radius": 0.25, "isTrigger": true},
            {"type": "FixedJoint", "connectedBody": null}]}]})",
                                              "rig.json", error);
    ASSERT_NE(rig, nullptr) << error;
    auto* crate = rig->findChild("Crate")->getBehaviour<RigidBody>();
    EXPECT_FLOAT_EQ(crate->mass(), 2.5f);
    EXPECT_EQ(crate->freezeRotation(), (std::array<bool, 3>{true, false, false}));
    auto* joint = rig->findChild("Bone")->getBehaviour<ConfigurableJoint>();
    EXPECT_EQ(joint->connectedBody(), rig->findChild("Hook")->getBehaviour<RigidBody>());
    EXPECT_FLOAT_EQ(joint->angularXDrive().positionSpring, 10);
    EXPECT_EQ(joint->angularXDrive().maximumForce, std::numeric_limits<float>::max())
        << "uncapped by default";
    // The motions are authored as numbers, and 0 reads back as Locked.
    EXPECT_EQ(joint->xMotion(), JointMotion::Locked);
    auto* wheel = rig->findChild("Wheel")->getBehaviour<WheelCollider>();
    EXPECT_FLOAT_EQ(wheel->targetPosition(), 0.4f);
    EXPECT_FLOAT_EQ(wheel->forwardFriction(), 0.8f);
    EXPECT_EQ(wheel->attachedRigidBody(), nullptr) << "no body above the wheel's object";

    steps(100);
    // Half the crate's height above the road's top at 0. It starts at the rig's height of 3.
    EXPECT_NEAR(crate->position().y, 0.5f, 5e-3f) << "the crate fell onto the road";
    // Hook has gravity on and a joint whose connectedBody is null, so the joint ties it to the
    // world and it stays at its authored height.
    EXPECT_NEAR(rig->findChild("Hook")->transform().position().y, 3, 1e-3f) << "held by its joint";
    const Transform& bone = rig->findChild("Bone")->transform();
    // Bone stands at (3, 3, 0), so its anchor (0, 0, -0.5) lies at (3, 3, -0.5). The locked linear
    // motions keep that point in place while the bone turns around it.
    EXPECT_LT(glm::length(bone.transformPoint(Vec3(0, 0, -0.5f)) - Vec3(3, 3, -0.5f)), 0.01f)
        << "held by the hook";
    // This measures the size of the whole turn, whatever its axis, against the 20 in
    // targetRotation. The two degrees of slack leave room for the spring to settle.
    EXPECT_NEAR(glm::degrees(glm::angle(bone.rotation())), 20, 2) << "and turned by its drive";
}

TEST_F(ContentTypesTest, BadDriveValuesWarnAndKeepTheDefault) {
    std::string error;
    // The counter may already hold warnings from earlier work, so only the difference is compared.
    const int before = log::warningCount();
    SceneObject* o = Content::buildFromText(R"({"name": "Limb", "behaviours": [{"type": "RigidBody"},
        {"type": "ConfigurableJoint", "angularXDrive": {"positionSpring": -4}},
        {"type": "ConfigurableJoint", "angularYZDrive": 3}]})",
                                            "limb.json", error);
    // A bad drive value does not fail the load: the object is still built.
    ASSERT_NE(o, nullptr) << error;
    // One warning for the negative spring and one for the number given where an object belongs.
    EXPECT_EQ(log::warningCount() - before, 2);
    // Both drives are checked on both joints, so the drive that was not authored must hold its
    // default as well.
    for (auto* j : o->getBehaviours<ConfigurableJoint>()) {
        EXPECT_EQ(j->angularXDrive(), JointDrive{});
        EXPECT_EQ(j->angularYZDrive(), JointDrive{});
    }
}

} // namespace
} // namespace sm::test
