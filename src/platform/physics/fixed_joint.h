// Fixed joint: holds its body at the pose it had relative to the connected body (or the world) when
// the joint was enabled or last connected. Content type "FixedJoint": connectedBody (reference to an
// object with a RigidBody; null: the world), enableCollision (false).
#pragma once

#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"

namespace sm {

class FixedJoint final : public Joint {
public:
    static constexpr auto fields = std::tuple{field("connectedBody", &FixedJoint::m_connectedBody),
                                              field("enableCollision", &FixedJoint::m_enableCollision)};

private:
    void capture() override;
};

} // namespace sm
