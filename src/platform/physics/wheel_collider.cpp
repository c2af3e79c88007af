/*
 * Checks and stores the wheel's settings, and turns its simulation state into rpm, a ground hit
 * and a world pose. No motion is computed here: enabling hands the wheel to the current
 * PhysicsWorld, if there is one, and disabling or destroying takes it out. A refused setting is
 * logged and the old value stays.
 */
#include "platform/physics/wheel_collider.h"

#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"

#include <numbers>

namespace sm {

using physics_detail::PhysicsWorld;

namespace {

// NaN and infinities fail isfinite, negatives fail both comparisons, and zero passes only with
// allowZero. Radius and mass forbid zero because the spin inertia, mass·radius²/2, would vanish.
bool accept(const WheelCollider& w, float v, bool allowZero, const char* what) {
    if (std::isfinite(v) && (v > 0 || (allowZero && v == 0))) return true;
    log::debug("physics: " + w.object().name() + ": wheel " + what + " refused");
    return false;
}

} // namespace

void WheelCollider::setRadius(float radius) {
    if (accept(*this, radius, false, "radius")) m_radius = radius;
}
void WheelCollider::setSuspensionDistance(float distance) {
    if (accept(*this, distance, true, "suspension distance")) m_suspensionDistance = distance;
}
void WheelCollider::setSpring(float newtonsPerMetre) {
    if (accept(*this, newtonsPerMetre, true, "spring")) m_spring = newtonsPerMetre;
}
void WheelCollider::setDamper(float newtonSecondsPerMetre) {
    if (accept(*this, newtonSecondsPerMetre, true, "damper")) m_damper = newtonSecondsPerMetre;
}
void WheelCollider::setTargetPosition(float fraction) {
    if (std::isfinite(fraction) && fraction >= 0 && fraction <= 1)
        m_targetPosition = fraction;
    else
        log::debug("physics: " + object().name() + ": wheel target position refused (0..1)");
}
void WheelCollider::setMass(float kg) {
    if (accept(*this, kg, false, "mass")) m_mass = kg;
}
void WheelCollider::setWheelDampingRate(float rate) {
    if (accept(*this, rate, true, "damping rate")) m_wheelDampingRate = rate;
}
void WheelCollider::setForwardFriction(float mu) {
    if (accept(*this, mu, true, "forward friction")) m_forwardFriction = mu;
}
void WheelCollider::setSidewaysFriction(float mu) {
    if (accept(*this, mu, true, "sideways friction")) m_sidewaysFriction = mu;
}

// Bypasses accept because a negative torque is valid: it drives backwards.
void WheelCollider::setMotorTorque(float newtonMetres) {
    if (std::isfinite(newtonMetres))
        m_motorTorque = newtonMetres;
    else
        log::debug("physics: " + object().name() + ": motor torque refused (not finite)");
}

void WheelCollider::setBrakeTorque(float newtonMetres) {
    if (accept(*this, newtonMetres, true, "brake torque")) m_brakeTorque = newtonMetres;
}

// Radians per second to turns per minute: 10 rad/s gives 600 / 6.283, about 95.5 rpm.
float WheelCollider::rpm() const {
    return m_omega * 60.0f / (2 * std::numbers::pi_v<float>);
}

// When airborne, `hit` is left untouched, so callers must test the result first.
bool WheelCollider::getGroundHit(WheelHit& hit) const {
    if (!m_grounded) return false;
    hit = m_hit;
    hit.collider = m_hitCollider.get();
    return true;
}

void WheelCollider::getWorldPose(Vec3& position, Quat& rotation) const {
    const Transform& t = transform();
    // The absolute value keeps the travel positive under a mirrored scale.
    const Vec3 s = glm::abs(t.lossyScale());
    const float travel = m_suspensionDistance * s.y;
    // Not simulated yet (or on a kinematic body): the wheel shows at its rest position.
    const float extension = m_extension >= 0 ? m_extension : m_targetPosition * travel;
    // m_extension is already in metres, so only the rest position is scaled: 0.5 · 0.3 at scale 2
    // hangs 0.3 m down.
    position = t.transformPoint(m_center) - t.up() * extension;
    rotation = t.rotation() * glm::angleAxis(m_spinAngle, Vec3(1, 0, 0));
}

void WheelCollider::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::current()) w->addWheel(*this);
}

void WheelCollider::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::current(); w && m_wheelRecord) w->removeWheel(*this);
    // Cleared even when no removal happens, so getGroundHit stops returning the last contact; spin
    // and extension are kept.
    m_grounded = false;
}

void WheelCollider::onDestroy() {
    onDisable();
}

} // namespace sm
