#include "gadgets/ragdoll_controller.h"

#include <cmath>

#include "boot/level_manager.h"
#include "gadgets/elasticity_settings.h"
#include "gadgets/full_body_ik.h"
#include "level/camera_object.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/rigid_body.h"
#include "vehicle/vehicle.h"

#include <limits>

namespace game {

namespace {

RigidBody* bodyOf(const Ref<SceneObject>& o) {
    return o ? o->getBehaviour<RigidBody>() : nullptr;
}

ConfigurableJoint* configurableOf(const Ref<SceneObject>& o) {
    return o ? o->getBehaviour<ConfigurableJoint>() : nullptr;
}

// The limb's live fixed joint; one destroyed this frame no longer counts.
FixedJoint* fixedJointOf(const Ref<SceneObject>& o) {
    if (!o) return nullptr;
    for (FixedJoint* j : o->getBehaviours<FixedJoint>())
        if (!j->isPendingDestroy()) return j;
    return nullptr;
}

// Gives the bone a fixed joint (reusing its own) tied to `rb`.
void tie(const Ref<SceneObject>& bone, RigidBody* rb) {
    // A bone without a rigid body is left alone. Reusing a live joint keeps the bone at one tie,
    // so a call with another body moves the tie instead of adding a second.
    if (!bone || !bodyOf(bone)) return;
    FixedJoint* j = fixedJointOf(bone);
    if (!j) j = bone->addBehaviour<FixedJoint>();
    j->setConnectedBody(rb);
}

void untie(const Ref<SceneObject>& bone) {
    if (FixedJoint* j = fixedJointOf(bone)) destroy(j);
}

void setMass(const Ref<SceneObject>& bone, float kg) {
    if (RigidBody* rb = bodyOf(bone)) rb->setMass(kg);
}

} // namespace

ElasticitySettings& RagdollController::settings() {
    // A driver authored without settings gets the defaults.
    ElasticitySettings* s = object().getBehaviour<ElasticitySettings>();
    return s ? *s : *object().addBehaviour<ElasticitySettings>();
}

namespace {

// The built pose every drive holds is kept on a fine grid (a tenth of a millimetre of the driver's
// own units, four decimals of a rotation): the pose a restart puts back goes through other sums and
// comes out a few last bits off, and the driver's limbs would carry those bits into another drive.
void snapToGrid(Vec3& position, Quat& rotation) {
    const auto snap = [](float v) { return std::round(v * 1e4f) / 1e4f; };
    position = Vec3(snap(position.x), snap(position.y), snap(position.z));
    if (rotation.w < 0) rotation = -rotation;
    rotation = glm::normalize(Quat(snap(rotation.w), snap(rotation.x), snap(rotation.y), snap(rotation.z)));
}

} // namespace

void RagdollController::collect(SceneObject& o) {
    // An inactive object ends the descent, so its children are left out too. Parents are listed
    // before their children, which puts the driver's root at index 0.
    if (!o.activeSelf() || o.isPendingDestroy()) return;
    // The fixers move between the driver and the vehicle's pod: after a restart they are pinned to
    // the pod before this first frame, so counting them would shift every later index against the
    // saved pose.
    if (&o == handFixer.get() || &o == legFixer.get()) return;
    children.push_back(&o);
    for (Transform* c : o.transform().children())
        collect(c->object());
}

void RagdollController::onFirstFrame() {
    children.clear();
    collect(object());
    const size_t n = children.size();
    _position.assign(n, Vec3{0});
    _rotation.assign(n, Quat{1, 0, 0, 0});
    _connectedAnchor.assign(n, Vec3{0});
    _anchor.assign(n, Vec3{0});
    _startLocalRotation.assign(n, Quat{1, 0, 0, 0});
    for (size_t i = 0; i < n; ++i) {
        Transform& t = children[i]->transform();
        _position[i] = t.localPosition();
        _rotation[i] = t.localRotation();
        if (ConfigurableJoint* j = children[i]->getBehaviour<ConfigurableJoint>()) {
            _connectedAnchor[i] = j->connectedAnchor();
            _anchor[i] = j->anchor();
            _startLocalRotation[i] = t.localRotation();
            // Activate sets the connected anchors by hand, so the joint must not work out its own.
            j->setAutoConfigureConnectedAnchor(false);
        }
    }
    // Must follow the capture above: loading first would record the saved pose as the rest pose
    // that Activate returns to.
    if (loadPosition) LoadPosition();
    SetMass();
}

void RagdollController::LoadPosition() {
    std::vector<Vec3>& posBuff = CAMERA_OBJECT::posBuff;
    std::vector<Quat>& rotBuff = CAMERA_OBJECT::rotBuff;
    // A pose saved from another hierarchy (or none saved yet) would put parts in each other's places.
    if (posBuff.size() != children.size() || rotBuff.size() != children.size()) return;
    // Starts at 1 so the root keeps its own placement; only the parts below it take the saved
    // pose.
    for (size_t i = 1; i < children.size(); ++i) {
        if (!children[i]) continue;
        Transform& t = children[i]->transform();
        t.setLocalPosition(posBuff[i]);
        t.setLocalRotation(rotBuff[i]);
    }
}

void RagdollController::SetMass() {
    const ElasticitySettings& s = settings();
    setMass(head, s.headMass);
    setMass(chest, s.chestMass);
    setMass(hips, s.hipsMass);
    setMass(leftArm, s.armsMass);
    setMass(rightArm, s.armsMass);
    setMass(leftElbow, s.elbowsMass);
    setMass(rightElbow, s.elbowsMass);
    setMass(leftHand, s.palmsMass);
    setMass(rightHand, s.palmsMass);
    setMass(leftLeg, s.legsMass);
    setMass(rightLeg, s.legsMass);
    setMass(leftKnee, s.kneesMass);
    setMass(rightKnee, s.kneesMass);
    setMass(leftFoot, s.feetMass);
    setMass(rightFoot, s.feetMass);
}

void RagdollController::frameTick() {
    // Can run on every tick, as untie does nothing on a bone with no live joint. The chest's joint
    // to the hips is not dropped here, so the two stay tied when the body comes loose.
    if (!connectBody) untie(hips);
    if (!connectArm) {
        untie(leftArm);
        untie(rightArm);
    }
    if (!connectFoot) {
        untie(leftFoot);
        untie(rightFoot);
    }
}

void RagdollController::SetFixers() {
    Vehicle* vehicle = Vehicle::current();
    if (!vehicle || !vehicle->pod) return;
    Transform& pod = vehicle->pod->transform();
    if (handFixer) handFixer->transform().setParent(&pod, true);
    if (legFixer) legFixer->transform().setParent(&pod, true);
}

void RagdollController::RemoveFixers() {
    if (handFixer) handFixer->transform().setParent(&transform(), true);
    if (legFixer) legFixer->transform().setParent(&transform(), true);
}

void RagdollController::DestroyFixers() {
    if (handFixer) destroy(handFixer.get());
    if (legFixer) destroy(legFixer.get());
}

void RagdollController::Activate() {
    // Its late tick would still run this frame and pose the now dynamic bones.
    if (FullBodyIK* ik = object().getBehaviour<FullBodyIK>()) {
        ik->setEnabled(false);
        destroy(ik);
    }
    if (chest && bodyOf(hips) && bodyOf(chest)) {
        FixedJoint* j = fixedJointOf(chest);
        if (!j) j = chest->addBehaviour<FixedJoint>();
        j->setConnectedBody(bodyOf(hips));
    }
    for (const Ref<SceneObject>* bone :
         {&head, &hips, &chest, &leftHand, &leftElbow, &leftArm, &rightHand, &rightElbow, &rightArm, &leftLeg,
          &leftKnee, &leftFoot, &rightLeg, &rightKnee, &rightFoot})
        if (RigidBody* rb = bodyOf(*bone)) rb->setKinematic(false);
    const size_t n = children.size();
    CAMERA_OBJECT::posBuff.assign(n, Vec3{0});
    CAMERA_OBJECT::rotBuff.assign(n, Quat{1, 0, 0, 0});
    // Back to the rest pose, where the joints take their anchors and frame of reference.
    for (size_t i = 1; i < n; ++i) {
        if (!children[i]) continue;
        Transform& t = children[i]->transform();
        CAMERA_OBJECT::posBuff[i] = t.localPosition();
        CAMERA_OBJECT::rotBuff[i] = t.localRotation();
        snapToGrid(CAMERA_OBJECT::posBuff[i], CAMERA_OBJECT::rotBuff[i]);
        t.setLocalPosition(_position[i]);
        t.setLocalRotation(_rotation[i]);
        if (ConfigurableJoint* j = children[i]->getBehaviour<ConfigurableJoint>()) {
            j->setConnectedAnchor(_connectedAnchor[i]);
            j->setAnchor(_anchor[i]);
        }
    }
    // Into the built pose again, which every drive now holds.
    for (size_t i = 1; i < n; ++i) {
        if (!children[i]) continue;
        Transform& t = children[i]->transform();
        t.setLocalPosition(CAMERA_OBJECT::posBuff[i]);
        t.setLocalRotation(CAMERA_OBJECT::rotBuff[i]);
        if (ConfigurableJoint* j = children[i]->getBehaviour<ConfigurableJoint>())
            j->setTargetLocalRotation(t.localRotation(), _startLocalRotation[i]);
    }
    Attach(Vehicle::me ? Vehicle::me->getBehaviour<RigidBody>() : nullptr);
}

void RagdollController::Attach(RigidBody* rb) {
    const ElasticitySettings& s = settings();
    const float held = LevelManager::PVP ? s.pvpDrive : s.holdDrive;
    // A joint to nothing would pin the limb to the world instead.
    const bool canTie = rb != nullptr;
    if (connectBody && canTie) {
        if (RigidBody* h = bodyOf(hips)) h->clearFreezes();
        tie(hips, rb);
    }
    // The held spring needs a second connected group. Arms and feet touching: both get held. Arms
    // alone: both get chillDrive. Body and arms: the arms get held, the legs chillDrive.
    float handDrive = s.chillDrive;
    if (connectArm) {
        if (canTie) {
            tie(leftArm, rb);
            tie(rightArm, rb);
        }
        handDrive = (connectBody || connectFoot) ? held : s.chillDrive;
    }
    SetHands(handDrive);
    float legDrive = s.chillDrive;
    if (connectFoot) {
        if (canTie) {
            tie(leftFoot, rb);
            tie(rightFoot, rb);
        }
        legDrive = (connectBody || connectArm) ? held : s.chillDrive;
    }
    SetLegs(legDrive);
}

void RagdollController::AttachPVP(RigidBody* rb) {
    if (!rb) return;
    // Only redirects joints that exist, so a loose limb stays loose. The chest is absent because
    // its joint leads to the hips and follows them.
    for (const Ref<SceneObject>* bone : {&hips, &leftFoot, &rightFoot, &leftArm, &rightArm})
        if (FixedJoint* j = fixedJointOf(*bone)) j->setConnectedBody(rb);
}

void RagdollController::SetHands(float val) {
    for (const Ref<SceneObject>* bone : {&leftArm, &leftElbow, &leftHand, &rightArm, &rightElbow, &rightHand})
        SetDrive(configurableOf(*bone), val);
}

void RagdollController::SetLegs(float val) {
    for (const Ref<SceneObject>* bone : {&leftFoot, &leftKnee, &leftLeg, &rightFoot, &rightKnee, &rightLeg})
        SetDrive(configurableOf(*bone), val);
}

void RagdollController::SetDrive(ConfigurableJoint* joint, float spring) {
    if (!joint) return;
    // The drive is a copy, so the changes take effect only through the set call at the end.
    JointDrive drive = joint->angularXDrive();
    drive.positionSpring = spring;
    drive.positionDamper = 0;
    drive.maximumForce = std::numeric_limits<float>::max();
    joint->setAngularXDrive(drive);
}

} // namespace game
