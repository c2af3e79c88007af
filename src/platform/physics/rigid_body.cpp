/*
 * Gives game code control of one rigid body by passing its settings, velocities and forces on to
 * the Bullet body held in m_record. Settings such as mass, drag and freezes are kept in the
 * behaviour itself, so they can be set without a record, and the physics world is told when there
 * is one. Velocities set while no dynamic body is available wait in pending fields, whereas forces
 * are dropped. onEnable registers the behaviour with the world and onDisable withdraws it. Queries
 * that depend on colliders sync the world first, except during a step.
 */
#include "platform/physics/rigid_body.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace sm {

using physics_detail::isFinite;
using physics_detail::PhysicsWorld;
using physics_detail::toBt;
using physics_detail::toVec;

namespace {

// Without a record there is nothing to tell the world about, so callers need only one null test
// for both a missing record and a missing world.
PhysicsWorld* worldOf(const physics_detail::BodyRecord* r) {
    return r ? PhysicsWorld::current() : nullptr;
}

// The Bullet body when it is in the world and simulated.
btRigidBody* dynamicBody(physics_detail::BodyRecord* r) {
    // On null the velocity setters fall back to their pending fields, and the force and torque
    // methods return without effect.
    if (!r || !r->placed || !r->body || r->body->isKinematicObject()) return nullptr;
    return r->body.get();
}

} // namespace

bool RigidBody::isFiniteAndPositive(float v, const char* what) const {
    if (std::isfinite(v) && v > 0) return true;
    log::debug("physics: " + object().name() + ": " + what + " refused (must be positive and finite)");
    return false;
}

void RigidBody::setMass(float kg) {
    if (!isFiniteAndPositive(kg, "mass")) return;
    const float old = m_mass;
    m_mass = kg;
    // For an unplaced or kinematic body only m_mass changes. Going from 2 kg to 6 kg multiplies
    // the inertia by 3, which is why the old mass is read before it is overwritten.
    if (btRigidBody* b = dynamicBody(m_record)) {
        // Inertia scales with mass; the shape (and so the centre of mass) is unchanged.
        m_record->inertia *= kg / old;
        b->setMassProps(kg, m_record->inertia);
        // setMassProps sets only the local inverse inertia; this recomputes the world-space one
        // that torques and contacts use.
        b->updateInertiaTensor();
        b->activate(true);
    }
}

void RigidBody::setKinematic(bool kinematic) {
    if (kinematic == m_kinematic) return;
    m_kinematic = kinematic;
    if (PhysicsWorld* w = worldOf(m_record)) {
        // During a step the rebuild cannot run here, so the flag stays set to request it later.
        m_record->shapeDirty = true;
        // At once, so a velocity set right after the switch is not lost to it.
        if (!w->inStep()) w->rebuildNow(*m_record);
    }
}

void RigidBody::setUseGravity(bool useGravity) {
    m_useGravity = useGravity;
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

void RigidBody::setDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0) {
        log::debug("physics: " + object().name() + ": drag refused (must be finite, not negative)");
        return;
    }
    m_drag = perSecond;
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

void RigidBody::setAngularDrag(float perSecond) {
    if (!std::isfinite(perSecond) || perSecond < 0) {
        log::debug("physics: " + object().name() + ": angular drag refused (must be finite, not negative)");
        return;
    }
    m_angularDrag = perSecond;
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

void RigidBody::setMaxAngularVelocity(float radiansPerSecond) {
    // Infinity is accepted and means no limit. A new limit does not touch the current spin here.
    if (std::isnan(radiansPerSecond) || radiansPerSecond < 0) {
        log::debug("physics: " + object().name() + ": max angular velocity refused");
        return;
    }
    m_maxAngularVelocity = radiansPerSecond;
}

Vec3 RigidBody::velocity() const {
    // A placed kinematic body also answers from Bullet, so a velocity left pending does not show
    // here until it is applied.
    if (m_record && m_record->placed) return toVec(m_record->body->getLinearVelocity());
    return m_pendingVelocity;
}

void RigidBody::setVelocity(Vec3 v) {
    if (!isFinite(v)) {
        log::debug("physics: " + object().name() + ": velocity refused (not finite)");
        return;
    }
    if (btRigidBody* b = dynamicBody(m_record)) {
        // The product is per axis, so an axis with factor 0 gets no velocity: (3, 2, 1) with
        // factor (1, 0, 1) becomes (3, 0, 1).
        b->setLinearVelocity(toBt(v) * b->getLinearFactor());
        // Bullet does not integrate a sleeping body, and setting its velocity does not wake it.
        b->activate(true);
    } else {
        m_pendingVelocity = v; // applied when the body next becomes dynamic in the world
    }
}

Vec3 RigidBody::angularVelocity() const {
    if (m_record && m_record->placed) return toVec(m_record->body->getAngularVelocity());
    return m_pendingAngularVelocity;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    if (!isFinite(w)) {
        log::debug("physics: " + object().name() + ": angular velocity refused (not finite)");
        return;
    }
    // Shortens the vector but keeps its axis: with a limit of 7, (0, 14, 0) becomes (0, 7, 0).
    // Done before the branch so that a pending spin is limited too.
    if (std::isfinite(m_maxAngularVelocity) && glm::length(w) > m_maxAngularVelocity)
        w *= m_maxAngularVelocity / glm::length(w);
    if (btRigidBody* b = dynamicBody(m_record)) {
        b->setAngularVelocity(toBt(w) * b->getAngularFactor());
        b->activate(true);
    } else {
        m_pendingAngularVelocity = w;
    }
}

Vec3 RigidBody::pointVelocity(Vec3 worldPoint) const {
    if (!m_record || !m_record->placed || !isFinite(worldPoint)) return velocity();
    const btRigidBody& b = *m_record->body;
    // Despite its name, the Bullet call takes an offset from the centre of mass in world axes and
    // returns v + w x offset. With velocity (1, 0, 0), spin (0, 2, 0) and offset (1, 0, 0) the
    // result is (1, 0, -2).
    return toVec(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

void RigidBody::setFreezePosition(std::array<bool, 3> axes) {
    m_freezePosition = axes;
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

void RigidBody::setFreezeRotation(std::array<bool, 3> axes) {
    m_freezeRotation = axes;
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

void RigidBody::clearFreezes() {
    m_freezePosition = {false, false, false};
    m_freezeRotation = {false, false, false};
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyParamsChanged(*this);
}

Vec3 RigidBody::centerOfMass() const {
    if (m_customCenterOfMass) return *m_customCenterOfMass;
    PhysicsWorld* w = worldOf(m_record);
    if (!w) return Vec3(0);
    // Lets collider changes made since the last sync count. Inside a step the last computed value
    // is returned instead.
    if (!w->inStep()) w->sync(false);
    return m_record ? m_record->autoCenterOfMass : Vec3(0);
}

void RigidBody::setCenterOfMass(Vec3 local) {
    if (!isFinite(local)) {
        log::debug("physics: " + object().name() + ": centre of mass refused (not finite)");
        return;
    }
    m_customCenterOfMass = local;
    // Bullet puts a body's origin at its centre of mass, so moving it is a shape change, not a
    // mere parameter change.
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyShapeChanged(*this);
}

void RigidBody::resetCenterOfMass() {
    if (!m_customCenterOfMass) return;
    m_customCenterOfMass.reset();
    if (PhysicsWorld* w = worldOf(m_record)) w->bodyShapeChanged(*this);
}

Vec3 RigidBody::worldCenterOfMass() const {
    const Transform& t = transform();
    // The local centre is rotated and moved but not scaled, so it is in metres along the object's
    // axes.
    return t.position() + t.rotation() * centerOfMass();
}

Vec3 RigidBody::inertiaTensor() const {
    PhysicsWorld* w = worldOf(m_record);
    if (!w) return Vec3(0);
    // A body grown while kinematic has its mass properties worked out when they are needed.
    if (m_record && m_record->massDeferred) m_record->shapeDirty = true;
    // Must come after the flag above, which makes this sync work out the deferred inertia.
    if (!w->inStep()) w->sync(false);
    return m_record ? toVec(m_record->inertia) : Vec3(0);
}

Vec3 RigidBody::position() const {
    return transform().position();
}
Quat RigidBody::rotation() const {
    return transform().rotation();
}

void RigidBody::movePosition(Vec3 p) {
    if (!isFinite(p)) {
        log::debug("physics: " + object().name() + ": movePosition refused (not finite)");
        return;
    }
    // A kinematic body only records the target, and a later call replaces one still waiting.
    // Otherwise the transform jumps at once.
    if (m_record && m_kinematic)
        m_record->movePosition = p;
    else
        transform().setPosition(p);
}

void RigidBody::moveRotation(Quat q) {
    // A quaternion this short gives no dependable rotation; longer ones need not be unit length,
    // as they are normalized below.
    if (!isFinite(q) || glm::length(q) < 1e-6f) {
        log::debug("physics: " + object().name() + ": moveRotation refused (not a rotation)");
        return;
    }
    q = glm::normalize(q);
    if (m_record && m_kinematic)
        m_record->moveRotation = q;
    else
        transform().setRotation(q);
}

void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (!isFinite(force)) {
        log::debug("physics: " + object().name() + ": force refused (not finite)");
        return;
    }
    btRigidBody* b = dynamicBody(m_record);
    // Unlike a velocity, a force is not kept for later.
    if (!b) return;
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force:
        b->applyCentralForce(f);
        break;
    case ForceMode::Acceleration:
        // Bullet divides by mass again, so the mass cancels: 5 m/s² on a 2 kg body is applied as
        // 10 N.
        b->applyCentralForce(f * m_mass);
        break;
    case ForceMode::Impulse:
        b->applyCentralImpulse(f);
        break;
    case ForceMode::VelocityChange:
        b->applyCentralImpulse(f * m_mass);
        break;
    }
    b->activate(true);
}

void RigidBody::addRelativeForce(Vec3 force, ForceMode mode) {
    addForce(rotation() * force, mode);
}

void RigidBody::addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode) {
    if (!isFinite(force) || !isFinite(worldPoint)) {
        log::debug("physics: " + object().name() + ": force refused (not finite)");
        return;
    }
    btRigidBody* b = dynamicBody(m_record);
    if (!b) return;
    // Bullet wants the lever arm from the centre of mass in world axes, and derives the torque as
    // rel x force.
    const btVector3 rel = toBt(worldPoint) - b->getCenterOfMassPosition();
    const btVector3 f = toBt(force);
    switch (mode) {
    case ForceMode::Force:
        b->applyForce(f, rel);
        break;
    case ForceMode::Acceleration:
        // The mass cancels only for the linear part; the resulting spin still depends on the
        // inertia.
        b->applyForce(f * m_mass, rel);
        break;
    case ForceMode::Impulse:
        b->applyImpulse(f, rel);
        break;
    case ForceMode::VelocityChange:
        b->applyImpulse(f * m_mass, rel);
        break;
    }
    b->activate(true);
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (!isFinite(torque)) {
        log::debug("physics: " + object().name() + ": torque refused (not finite)");
        return;
    }
    btRigidBody* b = dynamicBody(m_record);
    if (!b) return;
    const btVector3 t = toBt(torque);
    switch (mode) {
    case ForceMode::Force:
        b->applyTorque(t);
        break;
    case ForceMode::Impulse:
        b->applyTorqueImpulse(t);
        break;
    case ForceMode::Acceleration:
        // Adds one fixed step's worth of spin directly, bypassing the inertia: 10 rad/s² with a
        // 0.02 s step adds 0.2 rad/s.
        b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor() * Time::fixedDeltaTime());
        break;
    case ForceMode::VelocityChange:
        b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
        break;
    }
    b->activate(true);
}

void RigidBody::addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!std::isfinite(force) || !isFinite(position) || !std::isfinite(radius) || radius < 0 ||
        !std::isfinite(upwardsModifier)) {
        log::debug("physics: " + object().name() + ": explosion refused (bad parameters)");
        return;
    }
    const Vec3 com = worldCenterOfMass();
    const float distance = glm::length(com - position);
    if (radius > 0 && distance > radius) return;
    // Falls linearly to zero at the rim: radius 10 and distance 4 give 0.6. A radius of 0 means
    // full force at any distance.
    const float falloff = radius > 0 ? 1 - distance / radius : 1;
    // Lowering the blast centre tilts the push upwards without affecting the falloff. A body 3 m
    // to the side at equal height, with a modifier of 3, is pushed at 45 degrees.
    Vec3 away = com - (position - Vec3(0, upwardsModifier, 0));
    // A body right at the lowered centre has no direction to normalize, so it goes straight up.
    away = glm::length(away) > 1e-6f ? glm::normalize(away) : Vec3(0, 1, 0);
    addForce(away * (force * falloff), mode);
}

bool RigidBody::isSleeping() const {
    return m_record && m_record->placed && !m_record->body->isKinematicObject() &&
           !m_record->body->isActive();
}

void RigidBody::wakeUp() {
    if (m_record && m_record->placed) m_record->body->activate(true);
}

void RigidBody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addBody(*this);
}

void RigidBody::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_record) w->removeBody(*this);
}

void RigidBody::onDestroy() {
    // Withdraws a record that still exists; without one, onDisable does nothing.
    onDisable();
}

} // namespace sm
