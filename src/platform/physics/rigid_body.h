// A rigid body on a scene object. Its shape is the union of the colliders on its object and on the
// descendants that have no rigid body of their own (trigger colliders move with it but do not push),
// kept up to date as pieces are added, destroyed, moved or re-parented; the change takes effect at
// the next physics step (or ray cast).
//
// Dynamic bodies are moved by the simulation, which writes their pose back to the transform after
// every step. Setting the transform (of the object or of any parent) teleports a body; a kinematic
// body moved by movePosition/moveRotation travels there during the step instead, shoving dynamic
// bodies out of its way without being pushed back. Deactivating the object or disabling the behaviour
// takes the body out of the world; its colliders then belong to the next rigid body up the hierarchy,
// or are static.
//
// Content type "RigidBody": mass (kg, 1), drag (1/s, 0), angularDrag (1/s, 0.05), useGravity (true),
// isKinematic (false), freezePosition and freezeRotation ([x, y, z] of bools, world axes),
// maxAngularVelocity (rad/s, 7), continuous (false: swept collision for fast small bodies).
#pragma once

#include "platform/behaviour.h"
#include "platform/fields.h"

#include <array>
#include <optional>

namespace sm {

namespace physics_detail {
struct BodyRecord;
class PhysicsWorld;
} // namespace physics_detail

// How addForce and addTorque apply their vector.
enum class ForceMode {
    Force,          // newtons (N·m), over the next step: dv = F·dt/m
    Acceleration,   // m/s^2 (rad/s^2), over the next step, mass ignored
    Impulse,        // N·s (N·m·s), at once: dv = J/m
    VelocityChange, // m/s (rad/s), at once, mass ignored
};

class RigidBody final : public Behaviour {
    // Authored and run-time state (declared first: the field list below points at it).
    float m_mass = 1;
    float m_drag = 0;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_kinematic = false;
    std::array<bool, 3> m_freezePosition{false, false, false};
    std::array<bool, 3> m_freezeRotation{false, false, false};
    float m_maxAngularVelocity = 7;
    bool m_continuous = false;
    std::optional<Vec3> m_customCenterOfMass;

    // Values set before the body joined the world.
    Vec3 m_pendingVelocity{0};
    Vec3 m_pendingAngularVelocity{0};

public:
    static constexpr auto fields = std::tuple{field("mass", &RigidBody::m_mass),
                                              field("drag", &RigidBody::m_drag),
                                              field("angularDrag", &RigidBody::m_angularDrag),
                                              field("useGravity", &RigidBody::m_useGravity),
                                              field("isKinematic", &RigidBody::m_kinematic),
                                              field("freezePosition", &RigidBody::m_freezePosition),
                                              field("freezeRotation", &RigidBody::m_freezeRotation),
                                              field("maxAngularVelocity", &RigidBody::m_maxAngularVelocity),
                                              field("continuous", &RigidBody::m_continuous)};

    // Mass in kg. A value that is not positive and finite is refused.
    float mass() const { return m_mass; }
    void setMass(float kg);

    // Kinematic bodies are moved by code only; switching to dynamic starts from rest.
    bool isKinematic() const { return m_kinematic; }
    void setKinematic(bool kinematic);

    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool useGravity);

    // Linear and angular drag, 1/s (velocity falls by the factor 1/(1 + drag·dt) per step).
    float drag() const { return m_drag; }
    void setDrag(float perSecond);
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float perSecond);

    // Angular speed limit, rad/s.
    float maxAngularVelocity() const { return m_maxAngularVelocity; }
    void setMaxAngularVelocity(float radiansPerSecond);

    // Linear velocity of the centre of mass, m/s, world space.
    Vec3 velocity() const;
    void setVelocity(Vec3 metresPerSecond);
    // Angular velocity, rad/s, world space.
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 radiansPerSecond);
    // Velocity of the body's material at a world point, m/s.
    Vec3 pointVelocity(Vec3 worldPoint) const;

    // Per world axis: true freezes motion along (position) or about (rotation) that axis.
    std::array<bool, 3> freezePosition() const { return m_freezePosition; }
    std::array<bool, 3> freezeRotation() const { return m_freezeRotation; }
    void setFreezePosition(std::array<bool, 3> axes);
    void setFreezeRotation(std::array<bool, 3> axes);
    // Clears every freeze.
    void clearFreezes();

    // Centre of mass in the body's local frame (rotated with the object, not scaled), metres. The
    // automatic value is the volume-weighted centroid of the colliders.
    Vec3 centerOfMass() const;
    // Replaces the automatic centre of mass until resetCenterOfMass().
    void setCenterOfMass(Vec3 local);
    void resetCenterOfMass();
    bool hasCustomCenterOfMass() const { return m_customCenterOfMass.has_value(); }
    // The centre of mass in world space.
    Vec3 worldCenterOfMass() const;
    // Principal moments of inertia, kg·m^2 (about the centre of mass).
    Vec3 inertiaTensor() const;

    // World pose of the body's object.
    Vec3 position() const;
    Quat rotation() const;
    // Kinematic: moves to the world position/rotation over the next step, pushing what is in the way.
    // Dynamic: teleports at the next step, keeping its velocity.
    void movePosition(Vec3 worldPosition);
    void moveRotation(Quat worldRotation);

    // Adds a force (or the like, see ForceMode) at the centre of mass; world space.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Adds a force in the body's own axes.
    void addRelativeForce(Vec3 force, ForceMode mode = ForceMode::Force);
    // Adds a force at a world point (also turns the body).
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    // Adds a torque, world space.
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Pushes the body away from `position` with `force` scaled by 1 - distance/radius (zero beyond
    // the radius; a radius of 0 means no fall-off). The blast centre counts `upwardsModifier` metres
    // lower, which lifts the body. Distance is measured to the centre of mass.
    void addExplosionForce(float force, Vec3 position, float radius, float upwardsModifier = 0,
                           ForceMode mode = ForceMode::Force);

    // Whether the simulation has put the body to sleep (it wakes on contact, force or any setter).
    bool isSleeping() const;
    void wakeUp();

    // Engine hooks: join the physics world when enabled, leave it when disabled or destroyed.
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class physics_detail::PhysicsWorld;

    bool isFiniteAndPositive(float v, const char* what) const;

    physics_detail::BodyRecord* m_record = nullptr;
};

} // namespace sm
