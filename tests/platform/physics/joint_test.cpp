/*
 * Builds small scenes of boxes through the shared fixture, ties them together with fixed and
 * configurable joints, runs physics steps and compares the resulting poses with expected ones.
 * Kinematic bodies serve as anchors, since gravity and the hanging load do not move them, so an
 * error in the result belongs to the joint. Setup order matters: a joint is added after its own
 * body, and its target rotation is given relative to the local rotation the joint started from.
 * Repeated cases share one engine, so they are spread along x to keep them from touching.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>

namespace sm::test {
namespace {

using JointTest = PhysicsTest;

// inverse(a) * b is the turn that leads from a to b, so the result does not depend on which axis
// it is about. Normalising first removes rounding from the product, because glm::angle expects a
// unit quaternion. Identity against 35 degrees about x gives 35.
float degreesBetween(Quat a, Quat b) {
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

TEST_F(JointTest, FixedJointHoldsAHangingBody) {
    struct Case {
        bool toBody;
        const char* why;
    };
    for (const Case& c : {Case{false, "tied to the world"}, Case{true, "tied to a kinematic body"}}) {
        SCOPED_TRACE(c.why);
        // The first case's weight is still in the world during the second, so the second is built
        // 20 m away.
        const float x = c.toBody ? 20.0f : 0.0f;
        RigidBody* anchor = nullptr;
        if (c.toBody) {
            SceneObject* beam = object("Beam", Vec3(x, 10, 0));
            box(beam, Vec3(1, 0.2f, 1));
            anchor = body(beam, 1, true);
        }
        // Half a metre off the beam's centre, so the load pulls sideways on the joint as well as
        // down, and the joint has to resist turning too. The weight's top at 8.25 stays clear of
        // the beam's underside at 9.9, so contact cannot help.
        SceneObject* weight = object("Weight", Vec3(x + 0.5f, 8, 0));
        box(weight, Vec3(0.5f));
        RigidBody* rb = body(weight, 5);
        auto* joint = weight->addBehaviour<FixedJoint>();
        // Without this call the joint has no connected body and holds to the world.
        if (anchor) joint->setConnectedBody(anchor);
        const Vec3 start = rb->position();
        const Quat startRotation = rb->rotation();
        // 200 steps are 4 s; a free body would have dropped about 78 m by then.
        steps(200);
        EXPECT_LT(glm::length(rb->position() - start), 0.01f);
        EXPECT_LT(degreesBetween(rb->rotation(), startRotation), 1.0f);
    }
}

TEST_F(JointTest, ConnectedBodyCanChangeWhileRunning) {
    SceneObject* a = object("A", Vec3(0, 10, 0));
    box(a, Vec3(1));
    RigidBody* first = body(a, 1, true);
    SceneObject* b = object("B", Vec3(10, 10, 0));
    box(b, Vec3(1));
    RigidBody* second = body(b, 1, true);
    SceneObject* weight = object("Weight", Vec3(0, 8, 0));
    box(weight, Vec3(0.5f));
    RigidBody* rb = body(weight, 1);
    auto* joint = weight->addBehaviour<FixedJoint>();
    joint->setConnectedBody(first);
    steps(50);
    EXPECT_LT(glm::length(rb->position() - Vec3(0, 8, 0)), 0.01f);

    // Re-tied where it hangs now, then carried along by the new body.
    joint->setConnectedBody(second);
    // The jump comes after the re-tie, so the offset of -10 was taken with b at x = 10 and has to
    // survive it. b goes to 13, then 100 moves of 0.01 bring it to 14, and the weight should end
    // near x = 4.
    b->transform().setPosition(Vec3(13, 10, 0));
    for (int i = 0; i < 100; ++i) {
        b->transform().translate(Vec3(0.01f, 0, 0), true);
        steps(1);
    }
    EXPECT_NEAR(rb->position().x - b->transform().position().x, -10, 0.05f);
    EXPECT_NEAR(rb->position().y, 8, 0.05f);
}

TEST_F(JointTest, DestroyedConnectedBodyLeavesTheJointSlack) {
    SceneObject* a = object("A", Vec3(0, 10, 0));
    box(a, Vec3(1));
    RigidBody* anchor = body(a, 1, true);
    SceneObject* weight = object("Weight", Vec3(0, 8, 0));
    box(weight, Vec3(0.5f));
    RigidBody* rb = body(weight, 1);
    auto* joint = weight->addBehaviour<FixedJoint>();
    joint->setConnectedBody(anchor);
    steps(10);
    // Taken before the destroy, while the raw pointer is still valid, so the dead body can be
    // offered to the joint again below.
    Ref<RigidBody> gone(anchor);
    engine.destroy(a);
    steps(50);
    // 50 steps are one second of free fall, about 5 m, which puts the weight near y = 3.
    EXPECT_LT(rb->position().y, 6) << "falls instead of hanging from nothing";
    joint->setConnectedBody(gone);
    EXPECT_EQ(joint->connectedBody(), nullptr) << "a destroyed body is refused";
    steps(10);
    // Stepping on after the refused body shows that the joint was not left with a frame that turns
    // the pose into NaN or infinity.
    EXPECT_TRUE(std::isfinite(rb->position().y));
}

struct Limb {
    RigidBody* parent;
    RigidBody* bone;
    ConfigurableJoint* joint;
};

TEST_F(JointTest, DriveBringsABoneToItsTargetRotation) {
    struct Case {
        float degrees;
        Vec3 axis; // in the bone's local frame
        const char* why;
    };
    const Case cases[] = {
        {40, Vec3(1, 0, 0), "forward about the joint's x"},
        {-30, Vec3(1, 0, 0), "backward"},
        {50, Vec3(0, 0, 1), "about z with the joint's x turned onto z"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SceneObject* upper = object("Upper", Vec3(10.0f * static_cast<float>(n++), 10, 0));
        box(upper, Vec3(0.3f, 1, 0.3f));
        RigidBody* parent = body(upper, 1, true);
        // The bone's centre is 1 m below the parent's and both boxes are 1 m tall, so they meet at
        // y = 9.5. That is where the bone's anchor of (0, 0.5, 0) lies.
        SceneObject* lower = object("Lower", Vec3(0, -1, 0), &upper->transform());
        box(lower, Vec3(0.2f, 1, 0.2f));
        RigidBody* bone = body(lower, 1);
        // With gravity on, the bone would sag away from the target and the final angle would no
        // longer measure the drive alone.
        bone->setUseGravity(false);
        auto* joint = lower->addBehaviour<ConfigurableJoint>();
        joint->setAxis(c.axis);
        // Perpendicular to both axes used in the cases, so the two vectors fix the joint's frame
        // each time.
        joint->setSecondaryAxis(Vec3(0, 1, 0));
        joint->setAnchor(Vec3(0, 0.5f, 0));
        joint->setConnectedBody(parent);
        joint->setLinearMotion(JointMotion::Locked, JointMotion::Locked, JointMotion::Locked);
        // Only the turn about the joint's x is free, so a target is reachable only because it
        // turns about that same axis.
        joint->setAngularMotion(JointMotion::Free, JointMotion::Locked, JointMotion::Locked);
        joint->setAngularXDrive(JointDrive{20, 2});
        // Read before any step runs, so it is the pose the joint was set up in.
        const Quat start = lower->transform().localRotation();
        const Quat target = glm::angleAxis(glm::radians(c.degrees), c.axis);
        joint->setTargetLocalRotation(target, start);
        steps(300);
        EXPECT_LT(degreesBetween(lower->transform().localRotation(), target), 2.0f);
        // Subtracts the parent's lower end and the turned arm from anchor to bone centre, leaving
        // the gap at the anchor. At 40 degrees about x the centre should sit near (0, -0.88,
        // -0.32) from the parent.
        EXPECT_LT(glm::length(lower->transform().position() -
                              (upper->transform().position() + Vec3(0, -0.5f, 0)) -
                              lower->transform().rotation() * Vec3(0, -0.5f, 0)),
                  0.01f)
            << "the anchor stays on the parent";
    }
}

TEST_F(JointTest, DriveKeepsTheFramesOfTheRestPoseAndHoldsTheBuiltPose) {
    // The ragdoll's play start: frames are taken in the rest pose, then the bone goes back to the
    // pose the player built and the drive's target is set to hold it there.
    SceneObject* upper = object("Upper", Vec3(0, 10, 0));
    box(upper, Vec3(0.3f, 1, 0.3f));
    RigidBody* parent = body(upper, 1, true);
    SceneObject* lower = object("Lower", Vec3(0, -1, 0), &upper->transform());
    box(lower, Vec3(0.2f, 1, 0.2f));
    RigidBody* bone = body(lower, 1);
    bone->setUseGravity(false);
    auto* joint = lower->addBehaviour<ConfigurableJoint>();
    joint->setConnectedBody(parent);
    joint->setAnchor(Vec3(0, 0.5f, 0));
    joint->setLinearMotion(JointMotion::Locked, JointMotion::Locked, JointMotion::Locked);
    joint->setAngularMotion(JointMotion::Free, JointMotion::Locked, JointMotion::Locked);
    const Vec3 restPosition = lower->transform().localPosition();
    const Quat rest = lower->transform().localRotation();
    const Vec3 anchor = joint->anchor();
    const Vec3 connectedAnchor = joint->connectedAnchor();
    // Switched off once the connected anchor has been read and before the pose changes, so the
    // rest-pose value can be put back later.
    joint->setAutoConfigureConnectedAnchor(false);

    // Built pose: turned 35 degrees about x around the anchor.
    const Quat built = glm::angleAxis(glm::radians(35.0f), Vec3(1, 0, 0));
    // Swings the centre about the anchor at (0, -0.5, 0) in the parent's space, giving roughly (0,
    // -0.91, -0.29). Turning the bone without moving it would pull the locked anchor apart.
    const Vec3 builtPosition = Vec3(0, -0.5f, 0) + built * Vec3(0, -0.5f, 0);
    lower->transform().setLocalRotation(built);
    lower->transform().setLocalPosition(builtPosition);
    steps(5);

    // Pass one: back to the rest pose and re-anchor there; pass two: the built pose is the target.
    lower->transform().setLocalPosition(restPosition);
    lower->transform().setLocalRotation(rest);
    // Both anchors are written while the transform is at rest, and no step runs until the built
    // pose is back, so the rest pose is never simulated.
    joint->setConnectedAnchor(connectedAnchor);
    joint->setAnchor(anchor);
    lower->transform().setLocalPosition(builtPosition);
    lower->transform().setLocalRotation(built);
    joint->setAngularXDrive(JointDrive{10, 1});
    // The start rotation is rest, where the frames belong, and not the bone's current one. The
    // drive thus has 35 degrees to hold; with built as the start the target would be no turn at
    // all.
    joint->setTargetLocalRotation(built, rest);
    steps(200);
    // The bone begins on its target, so this fails if the drive pulls it back towards rest.
    EXPECT_LT(degreesBetween(lower->transform().localRotation(), built), 2.0f);
}

} // namespace
} // namespace sm::test
