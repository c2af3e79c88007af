// Joints as Bullet constraints. The joint behaviours keep their frames in the unscaled frames of
// their objects; here they are moved into the bodies' centre-of-mass frames, so a constraint is
// rebuilt whenever either body's centre of mass moves.
#include "platform/log.h"
#include "platform/physics/configurable_joint.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"

#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <numbers>

namespace sm::physics_detail {

namespace {

constexpr float kDegrees = std::numbers::pi_v<float> / 180.0f;
// Spring2 reads its angles as Euler x-y-z: the middle angle must stay inside a right angle.
constexpr float kMaxMiddleAngle = 89.0f * kDegrees;

void limits(JointMotion m, float low, float high, float& lo, float& hi) {
    switch (m) {
    case JointMotion::Locked:
        lo = hi = 0;
        return;
    case JointMotion::Limited:
        lo = std::min(low, high);
        hi = std::max(low, high);
        return;
    default:
        lo = 1;
        hi = -1;
        return; // free (Bullet: lower above upper)
    }
}

bool capped(const JointDrive& d) {
    return d.maximumForce < 1e30f;
}

bool finiteDrive(const JointDrive& d) {
    return std::isfinite(d.positionSpring) && std::isfinite(d.positionDamper) && d.positionSpring >= 0 &&
           d.positionDamper >= 0 && d.maximumForce > 0;
}

} // namespace

void PhysicsWorld::markJointsOf(const BodyRecord& b) {
    for (auto& [s, j] : m_joints)
        if (j->bodyA == &b || j->bodyB == &b) j->dirty = true;
}

void PhysicsWorld::removeConstraint(JointRecord& j) {
    if (j.constraint) {
        m_world->removeConstraint(j.constraint.get());
        j.constraint.reset();
    }
    j.bodyA = nullptr;
    j.bodyB = nullptr;
}

void PhysicsWorld::syncJoints() {
    for (auto& [s, rec] : m_joints) {
        JointRecord& j = *rec;
        Joint& joint = *j.joint;
        RigidBody* own = joint.object().getBehaviour<RigidBody>();
        BodyRecord* b = own ? own->m_record : nullptr;
        // A body that was named and is gone (or disabled) leaves the joint slack; none named: the world.
        const bool named = !joint.m_connectedBody.id().isNull();
        RigidBody* other = joint.m_connectedBody.get();
        BodyRecord* a = other ? other->m_record : nullptr;
        const bool ready = b && b->inWorld && (!named || (a && a->inWorld)) && a != b;
        if (!ready) {
            if (j.constraint) removeConstraint(j);
            j.dirty = true;
            continue;
        }
        if (j.constraint && (j.bodyA != a || j.bodyB != b)) j.dirty = true;
        if (j.dirty) {
            removeConstraint(j);
            j.bodyA = a;
            j.bodyB = b;
            buildConstraint(j);
            j.dirty = false;
            j.drivesDirty = true;
        }
        // A capped drive's spring follows the error, so it is refreshed every step.
        const auto* cj = dynamic_cast<const ConfigurableJoint*>(&joint);
        if (cj && (capped(cj->m_angularXDrive) || capped(cj->m_angularYZDrive))) j.drivesDirty = true;
        if (j.constraint && j.drivesDirty) {
            refreshDrives(j);
            j.drivesDirty = false;
        }
    }
}

void PhysicsWorld::buildConstraint(JointRecord& j) {
    Joint& joint = *j.joint;
    btRigidBody& rbB = *j.bodyB->body;
    btRigidBody& rbA = j.bodyA ? *j.bodyA->body : btTypedConstraint::getFixedBody();
    const btTransform inB =
        j.bodyB->comOffset.inverse() * toBt(joint.m_frameInBody.position, joint.m_frameInBody.rotation);
    btTransform inA = toBt(joint.m_frameInConnected.position, joint.m_frameInConnected.rotation);
    if (j.bodyA) inA = j.bodyA->comOffset.inverse() * inA;

    if (dynamic_cast<FixedJoint*>(&joint)) {
        j.constraint = std::make_unique<btFixedConstraint>(rbA, rbB, inA, inB);
    } else if (auto* cj = dynamic_cast<ConfigurableJoint*>(&joint)) {
        auto c = std::make_unique<btGeneric6DofSpring2Constraint>(rbA, rbB, inA, inB, RO_XYZ);
        const float lin = std::isfinite(cj->m_linearLimit) ? std::abs(cj->m_linearLimit) : 0.0f;
        btVector3 lo, hi;
        limits(cj->m_xMotion, -lin, lin, lo[0], hi[0]);
        limits(cj->m_yMotion, -lin, lin, lo[1], hi[1]);
        limits(cj->m_zMotion, -lin, lin, lo[2], hi[2]);
        c->setLinearLowerLimit(lo);
        c->setLinearUpperLimit(hi);
        auto deg = [](float d, float cap) {
            return std::isfinite(d) ? std::clamp(d * kDegrees, -cap, cap) : 0.0f;
        };
        const float pi = std::numbers::pi_v<float>;
        const float y = std::abs(deg(cj->m_angularYLimit, kMaxMiddleAngle));
        const float z = std::abs(deg(cj->m_angularZLimit, pi));
        limits(cj->m_angularXMotion, deg(cj->m_lowAngularXLimit, pi), deg(cj->m_highAngularXLimit, pi), lo[0],
               hi[0]);
        limits(cj->m_angularYMotion, -y, y, lo[1], hi[1]);
        limits(cj->m_angularZMotion, -z, z, lo[2], hi[2]);
        if (cj->m_angularYMotion == JointMotion::Free) {
            // Free about the middle axis still cannot pass the Euler singularity.
            lo[1] = -kMaxMiddleAngle;
            hi[1] = kMaxMiddleAngle;
        }
        c->setAngularLowerLimit(lo);
        c->setAngularUpperLimit(hi);
        j.constraint = std::move(c);
    } else {
        return;
    }
    m_world->addConstraint(j.constraint.get(), !joint.m_enableCollision);
    rbB.activate(true);
    if (j.bodyA) rbA.activate(true);
}

void PhysicsWorld::refreshDrives(JointRecord& j) {
    auto* cj = dynamic_cast<ConfigurableJoint*>(j.joint);
    if (!cj) return;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
    // The drives' rest angles: the Euler angles of the joint frame's rotation at the target,
    // relative to the frame of reference (targetRotation is the way back from the target).
    Quat target = cj->m_targetRotation;
    if (!isFinite(target) || glm::length(target) < 1e-6f) target = Quat(1, 0, 0, 0);
    btVector3 rest;
    btGeneric6DofSpring2Constraint::matrixToEulerXYZ(btMatrix3x3(toBt(glm::inverse(glm::normalize(target)))),
                                                     rest);
    auto drive = [&](int axis, const JointDrive& d, float angle) {
        const int index = axis + 3;
        if (!finiteDrive(d) || (d.positionSpring <= 0 && d.positionDamper <= 0)) {
            c->enableSpring(index, false);
            return;
        }
        float spring = d.positionSpring;
        if (capped(d) && spring > 0) {
            // Bullet's springs have no force cap: soften the spring so that the present error
            // asks no more than the cap.
            c->calculateTransforms();
            const float error = std::abs(c->getAngle(axis) - angle);
            if (spring * error > d.maximumForce) spring = d.maximumForce / error;
        }
        c->enableSpring(index, true);
        c->setStiffness(index, spring, true);
        c->setDamping(index, d.positionDamper, true);
        c->setEquilibriumPoint(index, angle);
    };
    drive(0, cj->m_angularXDrive, rest.x());
    drive(1, cj->m_angularYZDrive, rest.y());
    drive(2, cj->m_angularYZDrive, rest.z());
    c->getRigidBodyB().activate(true);
}

} // namespace sm::physics_detail
