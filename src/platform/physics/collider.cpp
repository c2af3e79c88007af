/*
 * Links a collider's enabled state and shape settings to the current physics world. Setters store
 * the value first and then notify the world, which happens only while the collider has a record
 * there.
 */
#include "platform/physics/collider.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_object.h"

namespace sm {

using physics_detail::PhysicsWorld;

void Collider::setTrigger(bool trigger) {
    if (trigger == m_isTrigger) return;
    m_isTrigger = trigger;
    shapeChanged();
}

void Collider::setCenter(Vec3 center) {
    if (!physics_detail::isFinite(center)) {
        log::debug("physics: " + object().name() + ": collider centre refused (not finite)");
        return;
    }
    m_center = center;
    shapeChanged();
}

RigidBody* Collider::attachedRigidBody() const {
    // Once there is a record, its owner decides, even when that means no body. Otherwise the
    // search climbs from this object towards the root and skips bodies that are disabled or
    // inactive.
    if (m_record) return m_record->owner ? m_record->owner->rb : nullptr;
    for (const Transform* t = &object().transform(); t; t = t->parent())
        if (RigidBody* rb = t->object().getBehaviour<RigidBody>(); rb && rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addCollider(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_record) w->removeCollider(*this);
}

void Collider::onDestroy() {
    onDisable();
}

void Collider::shapeChanged() {
    // Without a world or a record there is nobody to tell; the new value just stays in its field.
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_record) w->colliderChanged(*this);
}

bool Collider::checkSize(float v, const char* what) const {
    if (std::isfinite(v) && v > 0) return true;
    log::debug("physics: " + object().name() + ": " + what + " refused (must be positive and finite)");
    return false;
}

} // namespace sm
