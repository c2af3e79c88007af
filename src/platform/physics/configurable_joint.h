// Configurable joint: six degrees of freedom between its body and the connected body (or the world),
// each locked, limited or free, with spring drives on the angles.
//
// The joint frame sits at `anchor` (local to the joint's object) with x along `axis`, y along
// `secondaryAxis` (made perpendicular) and z = x × y. On the connected side the frame sits at
// `connectedAnchor` (local to the connected object, or world), or, with
// `autoConfigureConnectedAnchor`, wherever the anchor is when the joint is configured. The rotation of
// reference is the relative rotation of the two bodies at that moment (see joint.h).
//
// Drives pull the body toward `targetRotation`, given in the joint frame as the rotation from the
// target back to the reference: a body whose local rotation (relative to the connected body) was
// `start` when the joint was configured is driven to local rotation `target` by
// setTargetLocalRotation(target, start). `angularXDrive` turns about the joint's x axis,
// `angularYZDrive` about y and z; a drive with zero spring and damper is off.
//
// Content type "ConfigurableJoint": connectedBody (null), enableCollision (false), anchor ([0,0,0]),
// connectedAnchor ([0,0,0]), autoConfigureConnectedAnchor (true), axis ([1,0,0]),
// secondaryAxis ([0,1,0]), xMotion, yMotion, zMotion, angularXMotion, angularYMotion, angularZMotion
// (0 locked, 1 limited, 2 free; 2), linearLimit (m, 0), lowAngularXLimit, highAngularXLimit,
// angularYLimit, angularZLimit (degrees, 0), angularXDrive and angularYZDrive
// ({"positionSpring": N·m/rad, "positionDamper": N·m·s/rad, "maximumForce": N·m}), targetRotation
// (Euler degrees).
#pragma once

#include "platform/physics/joint.h"
#include "platform/physics/rigid_body.h"

#include <limits>

namespace sm {

enum class JointMotion : int { Locked = 0, Limited = 1, Free = 2 };

// A spring drive: torque = positionSpring·angle error − positionDamper·angular speed, at most
// maximumForce.
struct JointDrive {
    float positionSpring = 0;
    float positionDamper = 0;
    float maximumForce = std::numeric_limits<float>::max();
    friend bool operator==(const JointDrive&, const JointDrive&) = default;
};

template <> struct FieldTraits<JointDrive> {
    static bool load(const Json& j, JointDrive& v, LoadContext& ctx, std::string& err);
    static void copy(const JointDrive& from, JointDrive& to, const Remap&) { to = from; }
    static Json save(const JointDrive& v);
};

class ConfigurableJoint final : public Joint {
    // Authored and run-time state (declared first: the field list below points at it).
    Vec3 m_anchor{0};
    Vec3 m_connectedAnchor{0};
    bool m_autoConfigure = true;
    Vec3 m_axis{1, 0, 0};
    Vec3 m_secondaryAxis{0, 1, 0};
    JointMotion m_xMotion = JointMotion::Free;
    JointMotion m_yMotion = JointMotion::Free;
    JointMotion m_zMotion = JointMotion::Free;
    JointMotion m_angularXMotion = JointMotion::Free;
    JointMotion m_angularYMotion = JointMotion::Free;
    JointMotion m_angularZMotion = JointMotion::Free;
    float m_linearLimit = 0;
    float m_lowAngularXLimit = 0;
    float m_highAngularXLimit = 0;
    float m_angularYLimit = 0;
    float m_angularZLimit = 0;
    JointDrive m_angularXDrive;
    JointDrive m_angularYZDrive;
    Quat m_targetRotation{1, 0, 0, 0};

public:
    static constexpr auto fields =
        std::tuple{field("connectedBody", &ConfigurableJoint::m_connectedBody),
                   field("enableCollision", &ConfigurableJoint::m_enableCollision),
                   field("anchor", &ConfigurableJoint::m_anchor),
                   field("connectedAnchor", &ConfigurableJoint::m_connectedAnchor),
                   field("autoConfigureConnectedAnchor", &ConfigurableJoint::m_autoConfigure),
                   field("axis", &ConfigurableJoint::m_axis),
                   field("secondaryAxis", &ConfigurableJoint::m_secondaryAxis),
                   field("xMotion", &ConfigurableJoint::m_xMotion),
                   field("yMotion", &ConfigurableJoint::m_yMotion),
                   field("zMotion", &ConfigurableJoint::m_zMotion),
                   field("angularXMotion", &ConfigurableJoint::m_angularXMotion),
                   field("angularYMotion", &ConfigurableJoint::m_angularYMotion),
                   field("angularZMotion", &ConfigurableJoint::m_angularZMotion),
                   field("linearLimit", &ConfigurableJoint::m_linearLimit),
                   field("lowAngularXLimit", &ConfigurableJoint::m_lowAngularXLimit),
                   field("highAngularXLimit", &ConfigurableJoint::m_highAngularXLimit),
                   field("angularYLimit", &ConfigurableJoint::m_angularYLimit),
                   field("angularZLimit", &ConfigurableJoint::m_angularZLimit),
                   field("angularXDrive", &ConfigurableJoint::m_angularXDrive),
                   field("angularYZDrive", &ConfigurableJoint::m_angularYZDrive),
                   field("targetRotation", &ConfigurableJoint::m_targetRotation)};

    // Anchor in the joint's object's local space; setting it reconfigures the joint.
    Vec3 anchor() const { return m_anchor; }
    void setAnchor(Vec3 local);
    // Connected anchor in the connected object's local space (world space without a body). With
    // auto-configure on it reads back the computed point.
    Vec3 connectedAnchor() const { return m_connectedAnchor; }
    // Sets the connected anchor (only meaningful with auto-configure off) and reconfigures.
    void setConnectedAnchor(Vec3 local);
    bool autoConfigureConnectedAnchor() const { return m_autoConfigure; }
    void setAutoConfigureConnectedAnchor(bool on);
    // Joint axes in the joint's object's local space; setting one reconfigures the joint.
    Vec3 axis() const { return m_axis; }
    void setAxis(Vec3 local);
    Vec3 secondaryAxis() const { return m_secondaryAxis; }
    void setSecondaryAxis(Vec3 local);

    JointMotion xMotion() const { return m_xMotion; }
    JointMotion yMotion() const { return m_yMotion; }
    JointMotion zMotion() const { return m_zMotion; }
    JointMotion angularXMotion() const { return m_angularXMotion; }
    JointMotion angularYMotion() const { return m_angularYMotion; }
    JointMotion angularZMotion() const { return m_angularZMotion; }
    // Motions along the joint's x, y, z.
    void setLinearMotion(JointMotion x, JointMotion y, JointMotion z);
    // Motions about the joint's x, y, z.
    void setAngularMotion(JointMotion x, JointMotion y, JointMotion z);
    // Limits: linear in metres (symmetric), angular in degrees.
    void setLinearLimit(float metres);
    void setAngularXLimits(float lowDegrees, float highDegrees);
    void setAngularYLimit(float degrees);
    void setAngularZLimit(float degrees);

    JointDrive angularXDrive() const { return m_angularXDrive; }
    void setAngularXDrive(JointDrive drive);
    JointDrive angularYZDrive() const { return m_angularYZDrive; }
    void setAngularYZDrive(JointDrive drive);

    // Drive target in the joint frame (see above).
    Quat targetRotation() const { return m_targetRotation; }
    void setTargetRotation(Quat target);
    // Sets the target so the drives turn the body from local rotation `start` (its local rotation
    // when the joint was configured) to local rotation `target`.
    void setTargetLocalRotation(Quat target, Quat start);

private:
    friend class physics_detail::PhysicsWorld;
    void capture() override;
    // The joint frame's rotation in the joint's object's local space.
    Quat axisFrame() const;
};

} // namespace sm
