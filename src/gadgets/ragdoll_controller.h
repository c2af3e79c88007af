// RagdollController: the driver. While it is placed its bones are kinematic and a limb solver poses
// its arms and legs toward the hand and leg fixers; its three connection points report which piece
// of the drawn body the arms, feet and body touch. At play start the built pose becomes the target of
// every joint drive, the bones turn dynamic and the touching limbs are tied to the vehicle with fixed
// joints; a limb whose body piece goes away comes loose on the next frame.
//
// Bone chains: the arm runs leftHand (from the shoulder) -> leftElbow -> leftArm (the wrist end that
// holds on), the leg leftLeg (from the hip) -> leftKnee -> leftFoot; the same on the right. The arm,
// elbow, hand, leg, knee and foot bones each carry a ConfigurableJoint to the bone above them.
//
// The pose arrays follow every active object of the driver's hierarchy except the two fixers, which
// move between the driver and the vehicle's pod (after a restart they are pinned before the first
// frame), so that a saved pose lines up with any driver of the same hierarchy.
#pragma once

#include "boot/game.h"
#include "platform/physics/collider.h"

#include <vector>

namespace sm {
class ConfigurableJoint;
} // namespace sm

namespace game {

class ElasticitySettings;

class RagdollController final : public Behaviour {
public:
    // The fifteen bones.
    Ref<SceneObject> head, hips, chest;
    Ref<SceneObject> leftHand, leftElbow, leftArm, rightHand, rightElbow, rightArm;
    Ref<SceneObject> leftLeg, leftKnee, leftFoot, rightLeg, rightKnee, rightFoot;
    // The collider the player grabs to move the driver while building.
    Ref<SceneObject> myCollider;
    // The hand and leg drag handles.
    Ref<SceneObject> handFixer, legFixer;
    // The body pieces the arms, feet and body touch; set and cleared by the joint markers.
    Ref<Collider> connectArm, connectFoot, connectBody;
    // On the first frame, take the pose saved by the last play start (set when a restart rebuilds the
    // driver).
    bool loadPosition = false;

    static constexpr auto fields = std::tuple{field("head", &RagdollController::head),
                                              field("hips", &RagdollController::hips),
                                              field("chest", &RagdollController::chest),
                                              field("leftHand", &RagdollController::leftHand),
                                              field("leftElbow", &RagdollController::leftElbow),
                                              field("leftArm", &RagdollController::leftArm),
                                              field("rightHand", &RagdollController::rightHand),
                                              field("rightElbow", &RagdollController::rightElbow),
                                              field("rightArm", &RagdollController::rightArm),
                                              field("leftLeg", &RagdollController::leftLeg),
                                              field("leftKnee", &RagdollController::leftKnee),
                                              field("leftFoot", &RagdollController::leftFoot),
                                              field("rightLeg", &RagdollController::rightLeg),
                                              field("rightKnee", &RagdollController::rightKnee),
                                              field("rightFoot", &RagdollController::rightFoot),
                                              field("myCollider", &RagdollController::myCollider),
                                              field("handFixer", &RagdollController::handFixer),
                                              field("legFixer", &RagdollController::legFixer),
                                              field("connectArm", &RagdollController::connectArm),
                                              field("connectFoot", &RagdollController::connectFoot),
                                              field("connectBody", &RagdollController::connectBody),
                                              field("loadPosition", &RagdollController::loadPosition)};

    // Captures the rest pose, then reapplies the saved pose when asked, then sets the masses.
    void onFirstFrame() override;
    // Drops the fixed joints of every limb group whose connection is gone.
    void frameTick() override;

    // Pins both fixers under the vehicle's pod (the driver was dropped onto the body).
    void SetFixers();
    // Takes both fixers back under the driver (the driver was grabbed).
    void RemoveFixers();
    // Destroys both fixers (the driver was discarded, or play starts).
    void DestroyFixers();
    // Play start: freezes the built pose into the joint drives, saves it for a restart, makes the
    // bones dynamic and ties the touching limbs to the vehicle.
    void Activate();
    // Ties the connected limb groups to `rb` with fixed joints and sets the hand and leg drives.
    void Attach(RigidBody* rb);
    // Moves the existing fixed joints of the hips, feet and arms over to `rb` (the duel car).
    void AttachPVP(RigidBody* rb);
    // Drive spring `val` on the arm joints (arms, elbows, hands) and on the leg joints.
    void SetHands(float val);
    void SetLegs(float val);
    // The joint's angular X drive: position spring `spring`, no damper, no force cap.
    void SetDrive(ConfigurableJoint* joint, float spring);
    // Every object the pose arrays follow, the root first (empty before the first frame).
    const std::vector<Ref<SceneObject>>& poseObjects() const { return children; }

private:
    std::vector<Ref<SceneObject>> children;
    std::vector<Vec3> _position;
    std::vector<Quat> _rotation;
    std::vector<Vec3> _connectedAnchor, _anchor;
    std::vector<Quat> _startLocalRotation;

    void LoadPosition();
    void SetMass();
    ElasticitySettings& settings();
    void collect(SceneObject& o);
};

} // namespace game
