/*
 * Keeps a joint's captured frames and its entry in the physics world in step with its settings.
 * Enabling captures the frames and then joins the world; the setters store the new value and
 * report it through changed(), which does nothing while the joint has no record. Disabling and
 * destroying share one removal path.
 */
#include "platform/physics/joint.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_object.h"

namespace sm {

using physics_detail::PhysicsWorld;

void Joint::setConnectedBody(Ref<RigidBody> body) {
    // A null id asks for the world and passes; a non-null id that no longer resolves is refused
    // here.
    if (!body.id().isNull() && !body) {
        log::debug("physics: " + object().name() + ": joint to a destroyed body refused");
        return;
    }
    if (RigidBody* rb = body.get()) {
        if (rb->isPendingDestroy() || rb->object().isPendingDestroy()) {
            log::debug("physics: " + object().name() + ": joint to a body being destroyed refused");
            return;
        }
        if (&rb->object() == &object()) {
            log::debug("physics: " + object().name() + ": joint to its own body refused");
            return;
        }
    }
    // Stored before capture(), because connectedPose() reads this member; the other order would
    // measure the frames against the previous body.
    m_connectedBody = body;
    capture();
    changed();
}

void Joint::setEnableCollision(bool enable) {
    if (enable == m_enableCollision) return;
    m_enableCollision = enable;
    changed();
}

RigidBody* Joint::body() const {
    return object().getBehaviour<RigidBody>();
}

bool Joint::connectedPose(Vec3& position, Quat& rotation, Vec3& scale) const {
    if (RigidBody* rb = m_connectedBody.get()) {
        const Transform& t = rb->transform();
        position = t.position();
        rotation = t.rotation();
        scale = t.lossyScale();
        return true;
    }
    position = Vec3(0);
    rotation = Quat(1, 0, 0, 0);
    scale = Vec3(1);
    return false;
}

void Joint::changed(bool rebuild) {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_record) w->jointChanged(*this, rebuild);
}

void Joint::onEnable() {
    capture();
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addJoint(*this);
}

void Joint::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_record) w->removeJoint(*this);
}

void Joint::onDestroy() {
    onDisable();
}

} // namespace sm
