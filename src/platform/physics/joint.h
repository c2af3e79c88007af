// The base of the joints. A joint sits on an object with a rigid body and ties it to
// `connectedBody`, or to a fixed point in the world when no body was ever given. The joint's frames
// are taken from the poses of the two objects at the moment it is enabled or reconfigured (connected
// body, anchors or axes set), so moving the objects before reconfiguring changes the rest pose.
// If the connected body is destroyed or disabled later, the joint goes slack until it is given a new
// one. Changes take effect at the next physics step.
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"

namespace sm {

class RigidBody;
namespace physics_detail {
struct JointRecord;
class PhysicsWorld;
} // namespace physics_detail

class Joint : public Behaviour {
public:
    // The body this joint ties its own body to; null when it is tied to the world.
    RigidBody* connectedBody() const { return m_connectedBody.get(); }
    // Reconnects (null: to the world) and takes the frames anew from the current poses. Refused for a
    // destroyed body, one pending destruction, or the joint's own body.
    void setConnectedBody(Ref<RigidBody> body);
    // Whether the two bodies still collide with each other.
    bool enableCollision() const { return m_enableCollision; }
    void setEnableCollision(bool enable);
    // The joint's own body (on its object), or null.
    RigidBody* body() const;

    // Engine hooks: join the physics world when enabled, leave it when disabled or destroyed.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    // A pose relative to an object's unscaled frame (or the world).
    struct Frame {
        Vec3 position{0};
        Quat rotation{1, 0, 0, 0};
    };

    // Recomputes the frames from the current poses of the objects.
    virtual void capture() = 0;
    // Asks the world to rebuild the constraint (frames or limits changed) or only to refresh its
    // drives.
    void changed(bool rebuild = true);
    // Pose of the connected side's frame of reference: the connected body's object, or the world.
    bool connectedPose(Vec3& position, Quat& rotation, Vec3& scale) const;

    Ref<RigidBody> m_connectedBody;
    bool m_enableCollision = false;
    Frame m_frameInBody;      // in the joint's own object frame
    Frame m_frameInConnected; // in the connected object's frame, or world

private:
    friend class physics_detail::PhysicsWorld;
    physics_detail::JointRecord* m_record = nullptr;
};

} // namespace sm
