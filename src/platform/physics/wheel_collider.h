// Wheel collider: a sprung wheel that drives the rigid body it belongs to (the nearest one on its
// object or above). It has no shape of its own: each step five rays feel down the suspension (the
// object's -y) from the attach point (`center`) at points along the rim, so the wheel meets an edge
// ahead before its centre is over it; they see every layer the wheel's layer collides with, and pass
// triggers and the wheel's own body.
//
// Suspension: the wheel hangs at most `suspensionDistance` below the attach point. At rest it sits at
// `targetPosition` of that travel (1 fully extended, 0 fully compressed): the spring carries the
// wheel's share of the body's weight (its sprung mass) there, and `spring` (N/m) and `damper`
// (N·s/m) act on the distance from it. A fully compressed suspension stops hard.
// Drive: the wheel spins about the object's x axis (positive = rolling toward the object's +z) with
// its own inertia (mass·radius²/2); `motorTorque` spins it, `brakeTorque` holds it, and the tyre's
// grip is limited by `forwardFriction` and `sidewaysFriction` times the suspension's load. The ground
// feels the equal and opposite push when it is a dynamic body. Nothing moves while the body is
// kinematic or asleep.
//
// Content type "WheelCollider": center ([0, 0, 0]), radius (0.5), suspensionDistance (0.3),
// spring (35000), damper (4500), targetPosition (0.5), mass (20 kg), wheelDampingRate (0.25 N·m·s),
// forwardFriction (1), sidewaysFriction (1). Lengths scale with the object's world scale.
#pragma once

#include "platform/physics/collider.h"

namespace sm {

namespace physics_detail {
struct WheelRecord;
} // namespace physics_detail

// What the wheel stands on.
struct WheelHit {
    Vec3 point{0};                // contact point, world space
    Vec3 normal{0};               // ground normal
    Vec3 forwardDir{0};           // rolling direction along the ground
    Vec3 sidewaysDir{0};          // axle direction along the ground
    float force = 0;              // suspension load, N
    float forwardSlip = 0;        // tyre speed over the ground minus wheel surface speed, m/s
    float sidewaysSlip = 0;       // sideways sliding speed, m/s
    Collider* collider = nullptr; // the ground's collider
};

class WheelCollider final : public Collider {
    // Authored and run-time state (declared first: the field list below points at it).
    float m_radius = 0.5f;
    float m_suspensionDistance = 0.3f;
    float m_spring = 35000;
    float m_damper = 4500;
    float m_targetPosition = 0.5f;
    float m_mass = 20;
    float m_wheelDampingRate = 0.25f;
    float m_forwardFriction = 1;
    float m_sidewaysFriction = 1;
    float m_motorTorque = 0;
    float m_brakeTorque = 0;

public:
    static constexpr auto fields =
        std::tuple{field("center", &WheelCollider::m_center),
                   field("radius", &WheelCollider::m_radius),
                   field("suspensionDistance", &WheelCollider::m_suspensionDistance),
                   field("spring", &WheelCollider::m_spring),
                   field("damper", &WheelCollider::m_damper),
                   field("targetPosition", &WheelCollider::m_targetPosition),
                   field("mass", &WheelCollider::m_mass),
                   field("wheelDampingRate", &WheelCollider::m_wheelDampingRate),
                   field("forwardFriction", &WheelCollider::m_forwardFriction),
                   field("sidewaysFriction", &WheelCollider::m_sidewaysFriction)};

    // Which shape this collider is.
    Kind kind() const override { return Kind::Wheel; }

    // Geometry and suspension (local units, N/m, N·s/m, 0..1); invalid values are refused.
    float radius() const { return m_radius; }
    void setRadius(float radius);
    float suspensionDistance() const { return m_suspensionDistance; }
    void setSuspensionDistance(float distance);
    float spring() const { return m_spring; }
    void setSpring(float newtonsPerMetre);
    float damper() const { return m_damper; }
    void setDamper(float newtonSecondsPerMetre);
    float targetPosition() const { return m_targetPosition; }
    void setTargetPosition(float fraction);
    // Wheel mass (kg) for its spin inertia, and the spin's own damping (N·m·s/rad).
    float mass() const { return m_mass; }
    void setMass(float kg);
    float wheelDampingRate() const { return m_wheelDampingRate; }
    void setWheelDampingRate(float rate);
    // Friction coefficients along and across the rolling direction.
    float forwardFriction() const { return m_forwardFriction; }
    void setForwardFriction(float mu);
    float sidewaysFriction() const { return m_sidewaysFriction; }
    void setSidewaysFriction(float mu);

    // Drive torque on the wheel, N·m (negative drives backwards); kept until changed.
    float motorTorque() const { return m_motorTorque; }
    void setMotorTorque(float newtonMetres);
    // Brake torque, N·m, not negative; kept until changed.
    float brakeTorque() const { return m_brakeTorque; }
    void setBrakeTorque(float newtonMetres);

    // Spin in revolutions per minute (positive rolling forward).
    float rpm() const;
    // Whether the wheel touched ground in the last step.
    bool isGrounded() const { return m_grounded; }
    // The ground contact of the last step; false when airborne.
    bool getGroundHit(WheelHit& hit) const;
    // The share of the body's mass this wheel carries, kg.
    float sprungMass() const { return m_sprungMass; }
    // World pose of the wheel: its centre where the suspension holds it now, turned by its spin.
    void getWorldPose(Vec3& position, Quat& rotation) const;

    // Engine hooks: join the physics world when enabled, leave it when disabled or destroyed.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class physics_detail::PhysicsWorld;

    // Simulation state, kept across changes of the body the wheel belongs to.
    float m_omega = 0;      // rad/s about the axle
    float m_spinAngle = 0;  // radians, wrapped
    float m_extension = -1; // metres below the attach point; < 0: not simulated yet
    bool m_grounded = false;
    float m_sprungMass = 0;
    WheelHit m_hit;
    Ref<Collider> m_hitCollider;

    physics_detail::WheelRecord* m_wheelRecord = nullptr;
};

} // namespace sm
