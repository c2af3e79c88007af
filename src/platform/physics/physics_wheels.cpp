// Wheel colliders, solved before each Bullet step as a small sequential-impulse solver of their own
// per body: suspension (a soft constraint holding the wheel's sprung weight at its target position),
// a hard stop at full compression, brake, and tyre friction along and across the rolling direction,
// bounded by friction × suspension load. The solve runs on the velocities the body will have once
// gravity and this step's forces are added, so at rest the wheels cancel gravity exactly (no creep on
// slopes, no jitter); those additions are taken off again before Bullet adds them itself.
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

#include <algorithm>
#include <iterator>
#include <numbers>

namespace sm::physics_detail {

namespace {

constexpr int kIterations = 8;
// Ground steeper than this (cosine against the suspension) is a wall, not something to roll on.
constexpr float kMinGroundCosine = 0.1f;
// Hard stop at full compression: allowed overlap (m) and the share of it corrected per step.
constexpr float kStopSlop = 0.002f;
constexpr float kStopBias = 0.2f;

// Where along the rolling direction (as a share of the radius) the feeler rays probe the ground:
// together they trace the wheel's rim, so an edge ahead lifts the wheel before its centre is over it.
constexpr float kFeelers[] = {0.0f, -0.5f, 0.5f, -0.866f, 0.866f};

// Velocity change at `rel` (from the centre of mass) along `dir` per unit impulse along `dir`,
// honouring the body's frozen axes the way btRigidBody::applyImpulse does.
float response(const btRigidBody* b, const btVector3& rel, const btVector3& dir) {
    if (!b || b->getInvMass() == 0) return 0;
    const btVector3 j = dir * b->getLinearFactor();
    const btVector3 dv = j * b->getInvMass();
    const btVector3 dw = (b->getInvInertiaTensorWorld() * rel.cross(j)) * b->getAngularFactor();
    return (dv + dw.cross(rel)).dot(dir);
}

struct Contact {
    WheelCollider* wheel = nullptr;
    bool grounded = false;
    float radius = 0, travel = 0, compression = 0, extension = 0, target = 0;
    float inertia = 1, omega = 0;
    btVector3 up, forward, side, point, normal;
    btRigidBody* ground = nullptr; // a body under the wheel (dynamic ones are pushed back)
    const ColliderRecord* groundCollider = nullptr;
    btVector3 relBody, relGround;
    float kNormal = 0, kForward = 0, kSide = 0;
    float staticImpulse = 0, softImpulse = 0, stopImpulse = 0, forwardImpulse = 0, sideImpulse = 0,
          brakeImpulse = 0;
    float gamma = 0, beta = 0;
    bool soft = false;
};

bool validWheel(const WheelCollider& w) {
    auto finite = [](float v) { return std::isfinite(v); };
    return finite(w.radius()) && w.radius() > 0 && finite(w.suspensionDistance()) &&
           w.suspensionDistance() >= 0 && finite(w.spring()) && w.spring() >= 0 && finite(w.damper()) &&
           w.damper() >= 0 && finite(w.targetPosition()) && finite(w.mass()) && w.mass() > 0 &&
           finite(w.wheelDampingRate()) && w.wheelDampingRate() >= 0 && finite(w.forwardFriction()) &&
           w.forwardFriction() >= 0 && finite(w.sidewaysFriction()) && w.sidewaysFriction() >= 0 &&
           finite(w.motorTorque()) && finite(w.brakeTorque()) && w.brakeTorque() >= 0;
}

} // namespace

void PhysicsWorld::solveWheels(float dt) {
    for (auto& [serial, bp] : m_bodies) {
        BodyRecord& b = *bp;
        if (b.wheels.empty()) continue;
        btRigidBody& body = *b.body;
        const bool simulate = b.inWorld && isDynamic(&b);

        // Sprung masses: two wheels share the weight by the lever rule about the centre of mass;
        // otherwise it is shared evenly.
        const float mass = b.rb->m_mass;
        const btTransform bodyObject = body.getWorldTransform() * b.comOffset.inverse();
        const size_t n = b.wheels.size();
        // Scratch kept from step to step: no allocation in the step.
        static thread_local std::vector<float> sprung;
        sprung.assign(n, mass / static_cast<float>(n));
        if (n == 2) {
            const btVector3 p0 = (bodyObject * b.wheels[0]->pose).getOrigin();
            const btVector3 p1 = (bodyObject * b.wheels[1]->pose).getOrigin();
            const btVector3 axis = p1 - p0;
            if (axis.length2() > 1e-12f) {
                const float t =
                    std::clamp((body.getCenterOfMassPosition() - p0).dot(axis) / axis.length2(), 0.0f, 1.0f);
                sprung[0] = mass * (1 - t);
                sprung[1] = mass * t;
            }
        }
        for (size_t i = 0; i < n; ++i)
            b.wheels[i]->wheel->m_sprungMass = sprung[i];

        if (!simulate) {
            for (WheelRecord* w : b.wheels) {
                w->wheel->m_grounded = false;
                w->wheel->m_extension = -1;
            }
            continue;
        }
        bool driven = false;
        for (WheelRecord* w : b.wheels)
            driven |= w->wheel->motorTorque() != 0;
        if (!body.isActive()) {
            if (!driven) continue;
            body.activate(true);
        }

        // The velocities the body will have when the solver sees it.
        const btVector3 dv =
            (body.getGravity() + body.getTotalForce() * body.getInvMass()) * body.getLinearFactor() * dt;
        const btVector3 dw =
            (body.getInvInertiaTensorWorld() * body.getTotalTorque()) * body.getAngularFactor() * dt;
        body.setLinearVelocity(body.getLinearVelocity() + dv);
        body.setAngularVelocity(body.getAngularVelocity() + dw);

        static thread_local std::vector<Contact> contacts;
        contacts.clear();
        for (size_t i = 0; i < n; ++i) {
            WheelRecord& rec = *b.wheels[i];
            WheelCollider& wc = *rec.wheel;
            Contact c;
            c.wheel = &wc;
            if (!validWheel(wc)) {
                log::debug("physics: " + wc.object().name() + ": wheel skipped (invalid parameters)");
                wc.m_grounded = false;
                continue;
            }
            const Vec3 s = glm::abs(rec.scale);
            const btTransform frame = bodyObject * rec.pose;
            const btVector3 attach = frame.getOrigin();
            c.up = frame.getBasis().getColumn(1).normalized();
            const btVector3 forwardAxis = frame.getBasis().getColumn(2).normalized();
            c.radius = wc.radius() * std::max({s.x, s.y, s.z});
            c.travel = wc.suspensionDistance() * s.y;
            c.target = std::clamp(wc.targetPosition(), 0.0f, 1.0f);
            c.inertia = 0.5f * wc.mass() * c.radius * c.radius;
            c.omega = std::isfinite(wc.m_omega) ? wc.m_omega : 0.0f;
            c.extension = c.travel;
            if (!(c.radius > 1e-5f) || !(c.inertia > 0)) continue;

            // Feel for the ground under the rim: ray i, at u along the rolling direction, allows the
            // wheel down to where its rim (sqrt(r² - u²) below the centre there) meets what it hits.
            // Each ray starts one radius above the attach point, so an over-compressed wheel still sees.
            RayFilter filter;
            filter.mask = row(wc.object().layer());
            filter.exclude = &body;
            filter.skipTriggers = true;
            filter.up = c.up;
            filter.minUpDot = kMinGroundCosine;
            constexpr int kRays = static_cast<int>(std::size(kFeelers));
            btVector3 from[kRays], to[kRays];
            float drop[kRays], length[kRays];
            for (int k = 0; k < kRays; ++k) {
                const float u = kFeelers[k] * c.radius;
                drop[k] = std::sqrt(std::max(0.0f, c.radius * c.radius - u * u));
                length[k] = c.radius + c.travel + drop[k];
                from[k] = attach + forwardAxis * u + c.up * c.radius;
                to[k] = from[k] - c.up * length[k];
            }
            RayResult rays[kRays];
            castRays(*m_broadphase, from, to, kRays, filter, rays);
            float best = BT_LARGE_FLOAT;
            RayResult hit;
            for (int k = 0; k < kRays; ++k) {
                if (!rays[k].collider) continue;
                const float extension = rays[k].fraction * length[k] - c.radius - drop[k];
                if (extension >= best) continue;
                best = extension;
                hit = rays[k];
                c.point = from[k].lerp(to[k], rays[k].fraction);
            }
            if (hit.collider && best < c.travel + 1e-6f) {
                c.grounded = true;
                c.extension = best;
                c.compression = c.travel - c.extension;
                c.normal = hit.normal;
                c.groundCollider = hit.collider;
                c.ground = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
                btVector3 f = forwardAxis - c.normal * forwardAxis.dot(c.normal);
                if (f.length2() < 1e-8f) f = c.normal.cross(frame.getBasis().getColumn(0)).cross(c.normal);
                c.forward = f.normalized();
                c.side = c.normal.cross(c.forward).normalized();
                c.relBody = c.point - body.getCenterOfMassPosition();
                c.relGround = c.ground ? c.point - c.ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
                c.kNormal = response(&body, c.relBody, c.up) + response(c.ground, c.relGround, c.up);
                c.kForward = response(&body, c.relBody, c.forward) +
                             response(c.ground, c.relGround, c.forward) + c.radius * c.radius / c.inertia;
                c.kSide = response(&body, c.relBody, c.side) + response(c.ground, c.relGround, c.side);
                // Soft constraint (implicit spring and damper) toward the target compression.
                const float k = wc.spring(), d = wc.damper();
                if (d + dt * k > 0) {
                    c.soft = true;
                    c.gamma = 1.0f / (dt * (d + dt * k));
                    c.beta = dt * k / (d + dt * k);
                }
                const float gravityAlong = std::max(0.0f, -body.getGravity().dot(c.up));
                c.staticImpulse = wc.m_sprungMass * gravityAlong * dt;
            }
            // Motor and the wheel's own spin damping (implicit, so it never reverses the spin).
            c.omega += wc.motorTorque() * dt / c.inertia;
            c.omega /= 1.0f + wc.wheelDampingRate() * dt / c.inertia;
            contacts.push_back(c);
        }

        auto relativeVelocity = [&](const Contact& c) {
            btVector3 v = body.getVelocityInLocalPoint(c.relBody);
            if (c.ground) v -= c.ground->getVelocityInLocalPoint(c.relGround);
            return v;
        };
        auto push = [&](Contact& c, const btVector3& dir, float impulse) {
            if (impulse == 0) return;
            body.applyImpulse(dir * impulse, c.relBody);
            if (c.ground && c.ground->getInvMass() > 0) {
                c.ground->applyImpulse(-dir * impulse, c.relGround);
                c.ground->activate(true);
            }
        };

        for (Contact& c : contacts)
            if (c.grounded) push(c, c.up, c.staticImpulse);

        for (int it = 0; it < kIterations; ++it) {
            for (Contact& c : contacts) {
                const float brakeLimit = c.wheel->brakeTorque() * dt;
                if (brakeLimit > 0) {
                    const float old = c.brakeImpulse;
                    c.brakeImpulse = std::clamp(old - c.inertia * c.omega, -brakeLimit, brakeLimit);
                    c.omega += (c.brakeImpulse - old) / c.inertia;
                }
                if (!c.grounded || c.kNormal <= 0) continue;

                // Suspension: separating speed along the strut, error toward the target compression.
                if (c.soft) {
                    const float separating = relativeVelocity(c).dot(c.up);
                    const float error = (1 - c.target) * c.travel - c.compression;
                    const float softMass = 1.0f / (c.kNormal + c.gamma);
                    const float old = c.softImpulse;
                    const float delta =
                        -softMass * (separating + c.beta / dt * error + c.gamma * c.softImpulse);
                    c.softImpulse = std::max(-c.staticImpulse, old + delta);
                    push(c, c.up, c.softImpulse - old);
                }
                // Full compression stops hard.
                const float overlap = c.compression - c.travel;
                if (overlap > -kStopSlop) {
                    const float separating = relativeVelocity(c).dot(c.up);
                    const float bias = kStopBias / dt * std::max(0.0f, overlap - kStopSlop);
                    const float old = c.stopImpulse;
                    c.stopImpulse = std::max(0.0f, old - (separating - bias) / c.kNormal);
                    push(c, c.up, c.stopImpulse - old);
                }
                const float load = std::max(0.0f, c.staticImpulse + c.softImpulse + c.stopImpulse) *
                                   std::max(0.0f, c.normal.dot(c.up));

                // Along the rolling direction: tyre against ground, the wheel's spin takes the reaction.
                if (c.kForward > 0) {
                    const float slip = relativeVelocity(c).dot(c.forward) - c.omega * c.radius;
                    const float limit = c.wheel->forwardFriction() * load;
                    const float old = c.forwardImpulse;
                    c.forwardImpulse = std::clamp(old - slip / c.kForward, -limit, limit);
                    const float delta = c.forwardImpulse - old;
                    push(c, c.forward, delta);
                    c.omega -= delta * c.radius / c.inertia;
                }
                // Across it.
                if (c.kSide > 0) {
                    const float slip = relativeVelocity(c).dot(c.side);
                    const float limit = c.wheel->sidewaysFriction() * load;
                    const float old = c.sideImpulse;
                    c.sideImpulse = std::clamp(old - slip / c.kSide, -limit, limit);
                    push(c, c.side, c.sideImpulse - old);
                }
            }
        }

        body.setLinearVelocity(body.getLinearVelocity() - dv);
        body.setAngularVelocity(body.getAngularVelocity() - dw);

        for (Contact& c : contacts) {
            WheelCollider& wc = *c.wheel;
            wc.m_omega = c.omega;
            wc.m_grounded = c.grounded;
            wc.m_extension = std::clamp(c.extension, 0.0f, c.travel);
            if (c.grounded) {
                const btVector3 v = relativeVelocity(c);
                wc.m_hit.point = toVec(c.point);
                wc.m_hit.normal = toVec(c.normal);
                wc.m_hit.forwardDir = toVec(c.forward);
                wc.m_hit.sidewaysDir = toVec(c.side);
                wc.m_hit.force = (c.staticImpulse + c.softImpulse + c.stopImpulse) / dt;
                wc.m_hit.forwardSlip = v.dot(c.forward) - c.omega * c.radius;
                wc.m_hit.sidewaysSlip = v.dot(c.side);
                wc.m_hitCollider = c.groundCollider->collider;
            } else {
                wc.m_hitCollider.reset();
            }
        }
    }
}

void PhysicsWorld::finishWheels(float dt) {
    const float turn = 2 * std::numbers::pi_v<float>;
    for (auto& [serial, w] : m_wheels) {
        WheelCollider& wc = *w->wheel;
        if (!std::isfinite(wc.m_omega)) wc.m_omega = 0;
        wc.m_spinAngle = std::fmod(wc.m_spinAngle + wc.m_omega * dt, turn);
    }
}

} // namespace sm::physics_detail
