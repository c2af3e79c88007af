// The base of every collider. A collider belongs to the nearest enabled rigid body on its object or
// above it; with none it is static (the road). Its layer and tag are its object's. Trigger colliders
// push nothing and report entry and exit instead (behaviour.h: onTriggerEnter/onTriggerExit, sent
// to the behaviours of both colliders' objects and of their rigid bodies' objects, when at least one
// of the two has a rigid body); solid colliders report collision entry while a dynamic body is
// involved. Disabling or destroying a collider ends its contacts without exit events.
//
// Sizes are in the object's local units: the object's world scale (lossy scale) applies. Changes
// take effect at the next physics step or ray cast. Degenerate sizes are refused by the setters;
// authored ones leave the collider without a shape (a debug line says so).
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"

namespace sm {

class RigidBody;
namespace physics_detail {
struct ColliderRecord;
class PhysicsWorld;
} // namespace physics_detail

class Collider : public Behaviour {
public:
    enum class Kind { Box, Sphere, Capsule, Mesh, Wheel };

    // Which shape this collider is.
    virtual Kind kind() const = 0;

    // Trigger colliders detect overlaps and push nothing.
    bool isTrigger() const { return m_isTrigger; }
    void setTrigger(bool trigger);

    // Centre of the shape in the object's local space.
    Vec3 center() const { return m_center; }
    void setCenter(Vec3 center);

    // The rigid body this collider belongs to, or null when it is static.
    RigidBody* attachedRigidBody() const;

    // Engine hooks: join the physics world when enabled, leave it when disabled or destroyed.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // Tells the world that the shape's parameters changed.
    void shapeChanged();
    // Refuses NaN, infinite, zero or negative sizes; true when `v` is usable.
    bool checkSize(float v, const char* what) const;

    bool m_isTrigger = false;
    Vec3 m_center{0};

private:
    friend class physics_detail::PhysicsWorld;
    physics_detail::ColliderRecord* m_record = nullptr;
};

} // namespace sm
