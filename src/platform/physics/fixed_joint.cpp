/*
 * Records a fixed joint's rest pose by expressing its object's pose in the connected side's frame,
 * ignoring scale.
 */
#include "platform/physics/fixed_joint.h"

#include "platform/scene_object.h"

namespace sm {

void FixedJoint::capture() {
    const Transform& t = transform();
    Vec3 p, s;
    Quat q;
    connectedPose(p, q, s);
    const Quat inv = glm::inverse(q);
    m_frameInBody = Frame{};
    m_frameInConnected = Frame{inv * (t.position() - p), glm::normalize(inv * t.rotation())};
}

} // namespace sm
