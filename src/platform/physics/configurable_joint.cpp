/*
 * Checks joint settings, stores them and turns anchors and axes into two frames, one relative to
 * the joint's body and one to the connected body or the world. Setters that affect a frame store
 * the value, call capture() and then changed(); motions, limits, drives and targets skip capture()
 * because they leave the frames alone. Since capture() reads the poses of that moment, calling a
 * frame setter in mid-run also makes the present relative rotation the new reference.
 */
#include "platform/physics/configurable_joint.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"

#include <glm/gtc/quaternion.hpp>

namespace sm {

using physics_detail::isFinite;

bool FieldTraits<JointDrive>::load(const Json& j, JointDrive& v, LoadContext&, std::string& err) {
    if (!j.is_object())
        return err = "expected {\"positionSpring\", \"positionDamper\", \"maximumForce\"}", false;
    // Working on a copy of the current drive means an absent key keeps its value, and a bad key
    // leaves v untouched because the copy is written back only after all three pass.
    JointDrive d = v;
    auto read = [&](const char* name, float& out, bool allowZero) {
        auto it = j.find(name);
        if (it == j.end()) return true;
        if (!it->is_number()) return err = std::string(name) + ": expected a number", false;
        const double x = it->get<double>();
        if (!std::isfinite(x) || x < 0 || (!allowZero && x == 0))
            return err = std::string(name) + ": expected a finite number, not negative", false;
        // A finite double can exceed the float range: 1e39 is stored as the largest float, about
        // 3.4e38.
        out =
            x > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : static_cast<float>(x);
        return true;
    };
    if (!read("positionSpring", d.positionSpring, true) || !read("positionDamper", d.positionDamper, true) ||
        !read("maximumForce", d.maximumForce, false))
        return false;
    v = d;
    return true;
}

Json FieldTraits<JointDrive>::save(const JointDrive& v) {
    return Json{{"positionSpring", v.positionSpring},
                {"positionDamper", v.positionDamper},
                {"maximumForce", v.maximumForce}};
}

namespace {

// Zero spring or damper passes, but a zero force cap does not. Unlike load, this accepts an
// infinite cap.
bool validDrive(const JointDrive& d) {
    return std::isfinite(d.positionSpring) && d.positionSpring >= 0 && std::isfinite(d.positionDamper) &&
           d.positionDamper >= 0 && !std::isnan(d.maximumForce) && d.maximumForce > 0;
}

} // namespace

Quat ConfigurableJoint::axisFrame() const {
    // The field list points straight at m_axis, so a value that never went through setAxis can
    // arrive here; a zero or non-finite one falls back to local x.
    Vec3 x = isFinite(m_axis) && glm::length(m_axis) > 1e-6f ? glm::normalize(m_axis) : Vec3(1, 0, 0);
    // Removes the part of the secondary axis that lies along x. With x = (1, 0, 0) and a secondary
    // axis of (1, 1, 0), the dot product is 1 and (0, 1, 0) remains.
    Vec3 y = isFinite(m_secondaryAxis) ? m_secondaryAxis - x * glm::dot(x, m_secondaryAxis) : Vec3(0);
    if (glm::length(y) < 1e-6f) {
        // Secondary axis along the primary: any perpendicular will do.
        y = std::abs(x.y) < 0.9f ? glm::cross(Vec3(0, 0, 1), x) : glm::cross(x, Vec3(1, 0, 0));
        y = glm::cross(x, glm::cross(y, x));
    }
    y = glm::normalize(y);
    // Taking z as x × y keeps the basis right-handed, which quat_cast needs to produce a rotation.
    const Vec3 z = glm::cross(x, y);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

void ConfigurableJoint::capture() {
    const Transform& t = transform();
    const Quat frame = axisFrame();
    m_frameInBody = Frame{m_anchor * t.lossyScale(), frame};
    Vec3 p, s;
    Quat q;
    const bool hasBody = connectedPose(p, q, s);
    const Quat inv = glm::inverse(q);
    if (m_autoConfigure) {
        m_frameInConnected.position = inv * (t.transformPoint(m_anchor) - p);
        // Converts the computed point to the connected object's local units. With a connected
        // scale of 2 and the anchor 4 along its x, the frame keeps 4 and m_connectedAnchor becomes
        // 2; the branch for auto-configure off multiplies by the scale and gets 4 again. A zero
        // scale component counts as 1 to avoid dividing by zero.
        const Vec3 safe(s.x != 0 ? s.x : 1, s.y != 0 ? s.y : 1, s.z != 0 ? s.z : 1);
        m_connectedAnchor = hasBody ? m_frameInConnected.position / safe : m_frameInConnected.position;
    } else {
        m_frameInConnected.position = hasBody ? m_connectedAnchor * s : m_connectedAnchor;
    }
    m_frameInConnected.rotation = glm::normalize(inv * t.rotation() * frame);
}

void ConfigurableJoint::setAnchor(Vec3 local) {
    if (!isFinite(local))
        return log::debug("physics: " + object().name() + ": joint anchor refused (not finite)");
    m_anchor = local;
    capture();
    changed();
}

void ConfigurableJoint::setConnectedAnchor(Vec3 local) {
    if (!isFinite(local))
        return log::debug("physics: " + object().name() + ": joint connected anchor refused (not finite)");
    // While auto-configure is on, capture() overwrites this value at once.
    m_connectedAnchor = local;
    capture();
    changed();
}

void ConfigurableJoint::setAutoConfigureConnectedAnchor(bool on) {
    if (on == m_autoConfigure) return;
    // Switching it off keeps the last computed connected anchor as the starting value.
    m_autoConfigure = on;
    capture();
    changed();
}

void ConfigurableJoint::setAxis(Vec3 local) {
    // The finite test has to be there as well: a NaN length compares false with the threshold and
    // would pass.
    if (!isFinite(local) || glm::length(local) < 1e-6f)
        return log::debug("physics: " + object().name() + ": joint axis refused");
    m_axis = local;
    capture();
    changed();
}

void ConfigurableJoint::setSecondaryAxis(Vec3 local) {
    if (!isFinite(local) || glm::length(local) < 1e-6f)
        return log::debug("physics: " + object().name() + ": joint secondary axis refused");
    m_secondaryAxis = local;
    capture();
    changed();
}

void ConfigurableJoint::setLinearMotion(JointMotion x, JointMotion y, JointMotion z) {
    m_xMotion = x;
    m_yMotion = y;
    m_zMotion = z;
    changed();
}

void ConfigurableJoint::setAngularMotion(JointMotion x, JointMotion y, JointMotion z) {
    m_angularXMotion = x;
    m_angularYMotion = y;
    m_angularZMotion = z;
    changed();
}

void ConfigurableJoint::setLinearLimit(float metres) {
    if (!std::isfinite(metres) || metres < 0) return log::debug("physics: joint linear limit refused");
    m_linearLimit = metres;
    changed();
}

void ConfigurableJoint::setAngularXLimits(float lowDegrees, float highDegrees) {
    if (!std::isfinite(lowDegrees) || !std::isfinite(highDegrees))
        return log::debug("physics: joint limit refused");
    m_lowAngularXLimit = lowDegrees;
    m_highAngularXLimit = highDegrees;
    changed();
}

void ConfigurableJoint::setAngularYLimit(float degrees) {
    if (!std::isfinite(degrees)) return log::debug("physics: joint limit refused");
    m_angularYLimit = degrees;
    changed();
}

void ConfigurableJoint::setAngularZLimit(float degrees) {
    if (!std::isfinite(degrees)) return log::debug("physics: joint limit refused");
    m_angularZLimit = degrees;
    changed();
}

void ConfigurableJoint::setAngularXDrive(JointDrive drive) {
    if (!validDrive(drive)) return log::debug("physics: " + object().name() + ": joint drive refused");
    m_angularXDrive = drive;
    changed(false);
}

void ConfigurableJoint::setAngularYZDrive(JointDrive drive) {
    if (!validDrive(drive)) return log::debug("physics: " + object().name() + ": joint drive refused");
    m_angularYZDrive = drive;
    changed(false);
}

void ConfigurableJoint::setTargetRotation(Quat target) {
    if (!isFinite(target) || glm::length(target) < 1e-6f)
        return log::debug("physics: " + object().name() + ": joint target rotation refused");
    m_targetRotation = glm::normalize(target);
    changed(false);
}

void ConfigurableJoint::setTargetLocalRotation(Quat target, Quat start) {
    if (!isFinite(target) || !isFinite(start) || glm::length(target) < 1e-6f || glm::length(start) < 1e-6f)
        return log::debug("physics: " + object().name() + ": joint target rotation refused");
    // The local-space rotation from the target back to the start, seen in the joint frame.
    const Quat frame = axisFrame();
    const Quat back = glm::inverse(glm::normalize(target)) * glm::normalize(start);
    // Conjugating by the frame re-expresses the rotation in joint axes. With axis (0, 1, 0) and
    // secondary axis (0, 0, 1), local z is the joint's y, so going from an identity start to a
    // target of 30° about local z gives -30° about joint y. Equal start and target give the
    // identity.
    setTargetRotation(glm::inverse(frame) * back * frame);
}

} // namespace sm
