// One physics step of the game's heaviest scene: a drawn body of 300 pieces on two wheels driving
// over a road of 400 pieces past 20 crates, through our layer and, for comparison, the same work
// done by bare Bullet: the same world settings, the same pair filtering (no static pairs, the body
// passes through the road, the wheels' rays see road and crates), the same friction and sleep
// thresholds, and the same wheels (five feeler rays each, cast as one bundle, and the same
// suspension and tyre solve). The crates stand in pairs at the roadside, out of the car's way: the
// car never touches one, and both worlds solve the same crate-on-road and crate-on-crate contacts.
// The two sides do not build the same Bullet objects: our layer wraps every body in a compound
// shape (the crates' boxes, the car's capsules), where the bare side adds a crate's box as it is
// and builds the car's compound itself; the difference is part of what the layer costs.
// Each repetition builds the scene afresh, lets it settle for 100 steps and times 1500 steps (the
// car covers about 90 m of the road). Before anything is timed, both sides drive 1600 steps and
// their cars must stay within 5 cm of each other (over 95 m); otherwise both report an error.
// Compare the medians: ours / bare is the layer's overhead. BM_PlayCaseOursOverBare prints that
// ratio from one run (the two sides take turns in short blocks, so both meet the same load) for
// bodies of 100 to 2400 pieces and 0 to 320 crates asleep on a yard beside the road.
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

#include <benchmark/benchmark.h>
#include <LinearMath/btAabbUtil2.h>
#include <btBulletDynamicsCommon.h>
#include <cstdio>
#include <string>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr int kPieces = 300; // the default body; the play case's ratio runs 100 to 2400
constexpr int kRoad = 400;
constexpr int kCrates = 20;
constexpr float kCruise = 3; // m/s
constexpr float kPi = std::numbers::pi_v<float>;
// The layer's friction on every object (Bullet multiplies the two sides: 0.6 a contact).
constexpr float kFriction = 0.7745967f;
// The wheels of both cars.
constexpr float kWheelRadius = 0.25f, kTravel = 0.2f, kSpring = 8000, kDamper = 600, kWheelMass = 1;
// The target position is a share of the travel measured from full compression: the spring rests at
// (1 - 0.5) * 0.2 = 0.1 m of compression, as the error term in BareWheels::solve works out.
constexpr float kTargetPosition = 0.5f, kWheelDamping = 0.25f, kTyreFriction = 1;

// The drawn stroke: a closed loop 1.6 m long and 0.6 m high in the car's y-z plane.
struct PiecePose {
    sm::Vec3 position;
    sm::Quat rotation; // capsule along local z, laid along the stroke
};

std::vector<PiecePose> stroke(int pieces) {
    std::vector<PiecePose> out;
    for (int i = 0; i < pieces; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(pieces);
        const sm::Vec3 p(0, 0.3f * std::sin(a), 0.8f * std::cos(a));
        const sm::Vec3 tangent = glm::normalize(sm::Vec3(0, 0.3f * std::cos(a), -0.8f * std::sin(a)));
        out.push_back({p, sm::lookRotation(tangent)});
    }
    return out;
}

// A layer's index is its place in this list. BareScene writes its collision groups as shifts by
// the same indexes (Road is 8, IgnoreRoad is 6), so inserting or moving a name means changing
// those constants too.
const std::vector<std::string>& layerNames() {
    static const std::vector<std::string> names = {
        "Default", "TransparentFX", "Ignore Raycast", "Wheels", "Water",
        "UI",      "IgnoreRoad",    "WorkshopItem",   "Road",   "Ragdoll"};
    return names;
}

// The result is the height of the tile's top, since both scenes put the centre of a 0.5 m thick
// tile at this value minus 0.25. Tile i is centred at z = i - 10, so tile 15 puts a 3 cm bump at z
// = 5.
float roadHeight(int i) {
    return i % 10 == 5 ? 0.03f : 0.0f;
} // a bump every ten metres

// Crates in pairs at the roadside, one on another, every eight metres along the car's way.
sm::Vec3 crateAt(int i) {
    // Integer division by two gives both crates of a pair the same side and distance: crates 0 and
    // 1 stand at x = 1.5, z = 12, crates 2 and 3 at x = -1.5, z = 20. The crates are 0.4 m cubes,
    // so centres at 0.2 and 0.6 rest one on the other without a gap.
    const float side = (i / 2) % 2 == 0 ? 1.5f : -1.5f;
    return sm::Vec3(side, i % 2 == 0 ? 0.2f : 0.6f, 12 + 8.0f * static_cast<float>(i / 2));
}

// Crates asleep in a yard beside the road (x from 6 m), eight to a row half a metre apart: they
// stand where they settle, so they fall asleep before the timing starts and stay asleep.
sm::Vec3 sleeperAt(int i) {
    return sm::Vec3(6 + 0.5f * static_cast<float>(i % 8), 0.2f, 0.5f * static_cast<float>(i / 8));
}
constexpr float kYardLength = 200; // the yard's slab, along z from -10 m

// ---------------------------------------------------------------- through our layer

struct OurScene {
    std::unique_ptr<sm::Engine> engine;
    sm::RigidBody* car = nullptr;
    sm::WheelCollider* wheels[2] = {nullptr, nullptr};
    sm::SceneObject* rig = nullptr; // a camera that follows the car, as the game's rig does

    explicit OurScene(int pieces = kPieces, int sleepers = 0) {
        engine = std::make_unique<sm::Engine>();
        sm::registerPhysicsTypes();
        sm::Layers::setNames(layerNames());
        sm::installPhysics(*engine);
        sm::Physics::resetCollisions();
        sm::Physics::ignoreLayerCollision(sm::Layers::index("IgnoreRoad"), sm::Layers::index("Road"));
        for (int i = 0; i < kRoad; ++i) {
            sm::SceneObject* tile = engine->createObject("tile");
            tile->setLayer(sm::Layers::index("Road"));
            tile->setTag("ground");
            tile->transform().setPosition(sm::Vec3(0, -0.25f + roadHeight(i), static_cast<float>(i) - 10));
            tile->addBehaviour<sm::BoxCollider>()->setSize(sm::Vec3(4, 0.5f, 1));
        }
        for (int i = 0; i < kCrates; ++i) {
            sm::SceneObject* crate = engine->createObject("crate");
            crate->setTag("box");
            crate->transform().setPosition(crateAt(i));
            crate->addBehaviour<sm::BoxCollider>()->setSize(sm::Vec3(0.4f));
            crate->addBehaviour<sm::RigidBody>()->setMass(1);
        }
        if (sleepers > 0) {
            sm::SceneObject* yard = engine->createObject("yard");
            yard->setLayer(sm::Layers::index("Road"));
            yard->setTag("ground");
            yard->transform().setPosition(sm::Vec3(7.75f, -0.25f, kYardLength / 2 - 10));
            yard->addBehaviour<sm::BoxCollider>()->setSize(sm::Vec3(4.5f, 0.5f, kYardLength));
        }
        for (int i = 0; i < sleepers; ++i) {
            sm::SceneObject* crate = engine->createObject("crate");
            crate->setTag("box");
            crate->transform().setPosition(sleeperAt(i));
            crate->addBehaviour<sm::BoxCollider>()->setSize(sm::Vec3(0.4f));
            crate->addBehaviour<sm::RigidBody>()->setMass(1);
        }
        sm::SceneObject* root = engine->createObject("Vehicle");
        root->transform().setPosition(sm::Vec3(0, 0.65f, 0));
        car = root->addBehaviour<sm::RigidBody>();
        car->setMass(10);
        car->setFreezePosition({true, false, false});
        car->setFreezeRotation({false, true, true});
        sm::SceneObject* pod = engine->createObject("pod", &root->transform());
        sm::SceneObject* body = engine->createObject("body", &pod->transform());
        for (const PiecePose& p : stroke(pieces)) {
            sm::SceneObject* piece = engine->createObject("sphere", &body->transform());
            piece->setLayer(sm::Layers::index("IgnoreRoad"));
            piece->setTag("body");
            piece->transform().setLocalPosition(p.position);
            piece->transform().setLocalRotation(p.rotation);
            auto* c = piece->addBehaviour<sm::CapsuleCollider>();
            c->setRadius(0.05f);
            c->setHeight(0.15f);
            c->setDirection(2);
        }
        for (int i = 0; i < 2; ++i) {
            sm::SceneObject* w = engine->createObject("wheel", &pod->transform());
            w->setLayer(sm::Layers::index("Wheels"));
            w->setTag("wheel");
            w->transform().setLocalPosition(sm::Vec3(0, -0.3f, i == 0 ? 0.7f : -0.7f));
            auto* wc = w->addBehaviour<sm::WheelCollider>();
            wc->setRadius(kWheelRadius);
            wc->setSuspensionDistance(kTravel);
            wc->setSpring(kSpring);
            wc->setDamper(kDamper);
            wc->setMass(kWheelMass);
            wc->setTargetPosition(kTargetPosition);
            wc->setWheelDampingRate(kWheelDamping);
            wc->setForwardFriction(kTyreFriction);
            wc->setSidewaysFriction(kTyreFriction);
            wheels[i] = wc;
        }
        for (int i = 0; i < 100; ++i)
            step();
    }

    // The torque is chosen from the velocity the previous step left, so it must be set before the
    // physics step. BareScene::step decides by the same rule at the same point, which keeps the
    // two drives comparable.
    void step() {
        // The game's rig moves the camera every step: the layer then re-checks its colliders.
        if (rig) rig->transform().setPosition(car->position() + sm::Vec3(-14, 3, 0));
        // The game's drive: full torque below the cruising speed, none above.
        const float torque = car->velocity().z < kCruise ? 20.0f : 0.0f;
        for (auto* w : wheels)
            w->setMotorTorque(torque);
        engine->physics()->step(kStep);
        engine->physics()->dispatchEvents();
    }
};

// Declared early because the benchmarks of our layer call it, while its body needs BareScene,
// which is defined further down.
const std::string& trajectoryMismatch();

void BM_StepThroughOurLayer(benchmark::State& state) {
    // The first benchmark to get here pays for the whole comparison drive, before its timing loop
    // begins. Later calls and repetitions read the stored result.
    if (!trajectoryMismatch().empty()) return state.SkipWithError(trajectoryMismatch().c_str());
    auto scene = std::make_unique<OurScene>();
    for (auto _ : state)
        scene->step();
    state.counters["car_z"] = scene->car->position().z;
    state.counters["car_y"] = scene->car->position().y;
}
// The fixed count bounds the distance: 1500 steps of 0.02 s at about 3 m/s is 90 m, within the
// 1600 steps the check has compared. Raising it past 1600 would time a stretch where the cars were
// never compared.
BENCHMARK(BM_StepThroughOurLayer)->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(7);

// The same with a camera moved between the steps, as in play: no step can skip the collider check.
void BM_StepThroughOurLayerWithCameraRig(benchmark::State& state) {
    if (!trajectoryMismatch().empty()) return state.SkipWithError(trajectoryMismatch().c_str());
    auto scene = std::make_unique<OurScene>();
    // The rig is added after the constructor has settled the scene, so the 100 settling steps
    // match the plain benchmark and the camera moves in the timed steps alone.
    scene->rig = scene->engine->createObject("Main Camera");
    for (auto _ : state)
        scene->step();
    state.counters["car_z"] = scene->car->position().z;
    state.counters["car_y"] = scene->car->position().y;
}
BENCHMARK(BM_StepThroughOurLayerWithCameraRig)->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(7);

// ---------------------------------------------------------------- bare Bullet

// The wheel model of the layer, written straight on Bullet for one car: feeler rays under the rim,
// a soft suspension toward the target compression, a hard stop, and tyre friction bounded by the
// load, solved in eight sequential-impulse iterations on the velocities the car will have.
struct BareWheels {
    // Offsets of the rays along the wheel as shares of its radius, the sines of 0, 30 and 60
    // degrees to either side. The rim's depth below the axle at each offset is worked out in
    // solve.
    static constexpr float kFeelers[5] = {0.0f, -0.5f, 0.5f, -0.866f, 0.866f};
    static constexpr int kIterations = 8;
    btVector3 attach[2] = {btVector3(0, -0.3f, 0.7f), btVector3(0, -0.3f, -0.7f)}; // object frame
    // Spin in radians per second, the one wheel state carried from step to step. The solve works
    // on a copy in Contact and writes it back at the end.
    float omega[2] = {0, 0};

    struct Hit final : btCollisionWorld::RayResultCallback {
        btVector3 up, normal;
        const btCollisionObject* object = nullptr;
        // Bullet passes some normals in the object's frame, so they are turned to world space
        // before being compared with up. Returning the unchanged fraction for a wall leaves the
        // ray at its present length, so ground behind the wall can still be found. The limit of
        // 0.1 rejects surfaces more than about 84 degrees from level.
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            const btVector3 n = normalInWorldSpace
                                    ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            if (n.dot(up) < 0.1f) return m_closestHitFraction; // a wall, not ground
            m_closestHitFraction = r.m_hitFraction;
            normal = n;
            object = r.m_collisionObject;
            return r.m_hitFraction;
        }
    };
    // Collects what the broadphase finds in a box, leaving out the car so that the wheels do not
    // stand on their own body. The filter is one-sided: the object's group is tested against the
    // ray mask, and the object's own mask is not consulted. Returning true keeps the search going.
    struct Gather final : btBroadphaseAabbCallback {
        const btCollisionObject* exclude;
        int mask;
        std::vector<const btCollisionObject*>& out;
        Gather(const btCollisionObject* e, int m, std::vector<const btCollisionObject*>& o) : exclude(e), mask(m), out(o) {}
        bool process(const btBroadphaseProxy* p) override {
            const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
            if (o != exclude && (p->m_collisionFilterGroup & mask)) out.push_back(o);
            return true;
        }
    };

    // Gives the speed gained along dir at the point rel for a unit impulse along dir at that
    // point, which is the inverse of the mass felt there. A 10 kg car pushed straight through its
    // centre of mass answers 0.1. A null or immovable body answers 0, so static road adds nothing
    // to the sums. The linear and angular factors are applied as Bullet's applyImpulse applies
    // them, so the prediction agrees with what push does.
    static float response(const btRigidBody* b, const btVector3& rel, const btVector3& dir) {
        if (!b || b->getInvMass() == 0) return 0;
        const btVector3 j = dir * b->getLinearFactor();
        const btVector3 dv = j * b->getInvMass();
        const btVector3 dw = (b->getInvInertiaTensorWorld() * rel.cross(j)) * b->getAngularFactor();
        return (dv + dw.cross(rel)).dot(dir);
    }

    // Runs before the world step and leaves its result as changed velocities on the car and on any
    // movable ground, plus the new wheel spins. It casts the rays and prepares both contacts
    // first, then iterates over both wheels together, because an impulse at one wheel changes the
    // velocity at the other. Bullet keeps a body's frame at its centre of mass, so comOffset is
    // undone first to get the frame the attach points are given in.
    void solve(btCollisionWorld& world, btRigidBody& car, const btTransform& comOffset, float mass, float torque,
               int rayMask, float dt) {
        const btTransform object = car.getWorldTransform() * comOffset.inverse();
        float sprung[2];
        const btVector3 p0 = object * attach[0], p1 = object * attach[1];
        const btVector3 axis = p1 - p0;
        // Shares the car's mass between the wheels by where the centre of mass falls on the line
        // joining them. Midway gives t = 0.5 and 5 kg each; a quarter of the way from wheel 0
        // gives 7.5 and 2.5. The clamp keeps either share from going negative when the centre lies
        // beyond a wheel.
        const float t = std::clamp((car.getCenterOfMassPosition() - p0).dot(axis) / axis.length2(), 0.0f, 1.0f);
        sprung[0] = mass * (1 - t);
        sprung[1] = mass * t;
        if (!car.isActive()) car.activate(true);
        // The velocity change that gravity and pending forces will cause in this step, -0.1962 m/s
        // downwards for gravity alone. It is added now so that the solve cancels the motion the
        // car is about to have, and taken off again at the end because stepSimulation applies
        // those forces itself.
        const btVector3 dv = (car.getGravity() + car.getTotalForce() * car.getInvMass()) * car.getLinearFactor() * dt;
        const btVector3 dw = (car.getInvInertiaTensorWorld() * car.getTotalTorque()) * car.getAngularFactor() * dt;
        car.setLinearVelocity(car.getLinearVelocity() + dv);
        car.setAngularVelocity(car.getAngularVelocity() + dw);

        struct Contact {
            bool grounded = false;
            // The k values hold the inverse mass felt along each direction. The impulses are
            // running totals over the iterations, so that the limits can be put on the total and a
            // later iteration can take back part of an earlier push.
            float compression = 0, inertia = 0, omega = 0, kNormal = 0, kForward = 0, kSide = 0;
            float staticImpulse = 0, softImpulse = 0, stopImpulse = 0, forwardImpulse = 0, sideImpulse = 0;
            float gamma = 0, beta = 0;
            btVector3 up, forward, side, normal, rel;
            btRigidBody* ground = nullptr;
            btVector3 relGround{0, 0, 0};
        } c[2];
        // Static so that the storage is reused from step to step instead of allocated anew. It is
        // emptied before each wheel's query.
        static std::vector<const btCollisionObject*> candidates;
        for (int i = 0; i < 2; ++i) {
            const btVector3 at = object * attach[i];
            c[i].up = object.getBasis().getColumn(1).normalized();
            const btVector3 ahead = object.getBasis().getColumn(2).normalized();
            c[i].inertia = 0.5f * kWheelMass * kWheelRadius * kWheelRadius;
            c[i].omega = omega[i];
            btVector3 from[5], to[5];
            float drop[5], length[5];
            btVector3 lo = at, hi = at;
            for (int k = 0; k < 5; ++k) {
                // Each ray starts one radius above the attach point and ends where the rim would
                // be at full droop. The middle ray has drop 0.25 and length 0.25 + 0.2 + 0.25 =
                // 0.7. The ray at -0.5 has u = -0.125, drop 0.2165 and length 0.6665.
                const float u = kFeelers[k] * kWheelRadius;
                drop[k] = std::sqrt(std::max(0.0f, kWheelRadius * kWheelRadius - u * u));
                length[k] = kWheelRadius + kTravel + drop[k];
                from[k] = at + ahead * u + c[i].up * kWheelRadius;
                to[k] = from[k] - c[i].up * length[k];
                lo.setMin(from[k]);
                lo.setMin(to[k]);
                hi.setMax(from[k]);
                hi.setMax(to[k]);
            }
            candidates.clear();
            Gather gather(&car, rayMask, candidates);
            // One query with the box around all five rays finds the candidates for the whole
            // wheel, so the broadphase is walked once per wheel and not once per ray.
            world.getBroadphase()->aabbTest(lo, hi, gather);
            float best = BT_LARGE_FLOAT;
            Hit hit;
            btVector3 point(0, 0, 0);
            for (int k = 0; k < 5; ++k) {
                Hit h;
                h.up = c[i].up;
                btTransform rf = btTransform::getIdentity(), rt = btTransform::getIdentity();
                rf.setOrigin(from[k]);
                rt.setOrigin(to[k]);
                for (const btCollisionObject* o : candidates) {
                    const btCollisionShape* shape = o->getCollisionShape();
                    if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) {
                        btCollisionWorld::rayTestSingle(rf, rt, const_cast<btCollisionObject*>(o), shape,
                                                        o->getWorldTransform(), h);
                        continue;
                    }
                    // Boxes (road and crates) by Bullet's slab test in the box's frame.
                    const btTransform& xf = o->getWorldTransform();
                    const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
                    btScalar param = 1;
                    btVector3 n;
                    // The ray is moved into the box's frame, where the box is axis-aligned. A ray
                    // that starts inside the box yields a fraction of 0 and is dropped, as it has
                    // no entry face. Hits no nearer than the best so far on this ray are dropped
                    // as well.
                    if (!btRayAabb(xf.invXform(from[k]), xf.invXform(to[k]), -half, half, param, n) || param <= 0 ||
                        param >= h.m_closestHitFraction)
                        continue;
                    n = -(xf.getBasis() * n); // btRayAabb's normal points into the box
                    if (n.dot(h.up) < 0.1f) continue;
                    h.m_closestHitFraction = param;
                    h.normal = n;
                    h.object = o;
                }
                if (!h.object) continue;
                // Turns the hit into how far the wheel centre hangs below its attach point when
                // the rim touches there. On the middle ray a hit 0.6 m along gives 0.6 - 0.25 -
                // 0.25 = 0.1. The ray with the smallest value wins, because that part of the rim
                // touches first.
                const float extension = h.m_closestHitFraction * length[k] - kWheelRadius - drop[k];
                if (extension >= best) continue;
                best = extension;
                hit = h;
                point = from[k].lerp(to[k], h.m_closestHitFraction);
            }
            // The rays end at full droop, so a hit at the very end gives an extension equal to the
            // travel. The small margin keeps rounding from losing that contact.
            if (hit.object && best < kTravel + 1e-6f) {
                Contact& w = c[i];
                w.grounded = true;
                w.compression = kTravel - best;
                w.normal = hit.normal;
                // The road tiles are plain collision objects, for which upcast returns null, so
                // they take no reaction. Crates are rigid bodies and are pushed back.
                w.ground = const_cast<btRigidBody*>(btRigidBody::upcast(hit.object));
                // The wheel's heading is laid into the ground plane so that drive and side
                // friction act along the surface. The suspension itself works along the car's up
                // direction, not along this normal.
                btVector3 f = ahead - w.normal * ahead.dot(w.normal);
                w.forward = f.normalized();
                w.side = w.normal.cross(w.forward).normalized();
                w.rel = point - car.getCenterOfMassPosition();
                w.relGround = w.ground ? point - w.ground->getCenterOfMassPosition() : btVector3(0, 0, 0);
                w.kNormal = response(&car, w.rel, w.up) + response(w.ground, w.relGround, w.up);
                // The last term is the wheel's own spin answering the tyre force: the inertia is
                // 0.5 * 1 * 0.0625 = 0.03125, so it adds 0.0625 / 0.03125 = 2. The side direction
                // has no such term, since side force does not turn the wheel.
                w.kForward = response(&car, w.rel, w.forward) + response(w.ground, w.relGround, w.forward) +
                             kWheelRadius * kWheelRadius / w.inertia;
                w.kSide = response(&car, w.rel, w.side) + response(w.ground, w.relGround, w.side);
                // Spring and damper written as a soft constraint, evaluated for the end of the
                // step so that a stiff spring does not overshoot. With dt * kSpring = 160 and a
                // sum of 760, gamma is 1 / 15.2, about 0.066, and beta is 160 / 760, about 0.21.
                w.gamma = 1.0f / (dt * (kDamper + dt * kSpring));
                w.beta = dt * kSpring / (kDamper + dt * kSpring);
                // The impulse that carries this wheel's share of the weight for one step: 5 kg on
                // level ground gives 5 * 9.81 * 0.02 = 0.981.
                w.staticImpulse = sprung[i] * std::max(0.0f, -car.getGravity().dot(w.up)) * dt;
            }
            // Torque and damping act on airborne wheels too. At full torque a wheel at rest gains
            // 20 * 0.02 / 0.03125 = 12.8 rad/s, then is divided by 1.16 to about 11. Dividing,
            // rather than subtracting a drag, slows the spin without ever reversing it.
            c[i].omega += torque * dt / c[i].inertia;
            c[i].omega /= 1.0f + kWheelDamping * dt / c[i].inertia;
        }
        // Velocity of the car at the contact relative to the ground there. It is read from the
        // bodies anew at each use, so it includes the impulses already pushed in this iteration.
        auto velocity = [&](const Contact& w) {
            btVector3 v = car.getVelocityInLocalPoint(w.rel);
            if (w.ground) v -= w.ground->getVelocityInLocalPoint(w.relGround);
            return v;
        };
        // Applies the impulse to the car and its opposite to movable ground, and wakes that ground
        // so a sleeping crate responds. Callers pass the change in an accumulated impulse, not the
        // total.
        auto push = [&](Contact& w, const btVector3& dir, float impulse) {
            if (impulse == 0) return;
            car.applyImpulse(dir * impulse, w.rel);
            if (w.ground && w.ground->getInvMass() > 0) {
                w.ground->applyImpulse(-dir * impulse, w.relGround);
                w.ground->activate(true);
            }
        };
        // The weight is carried up front, so the spring in the loop only has to solve the
        // departure from it and eight iterations get close enough to settle the rest.
        for (Contact& w : c)
            if (w.grounded) push(w, w.up, w.staticImpulse);
        for (int it = 0; it < kIterations; ++it)
            for (Contact& w : c) {
                if (!w.grounded || w.kNormal <= 0) continue;
                {
                    const float separating = velocity(w).dot(w.up);
                    // Compression beyond the target makes the error negative and the push larger:
                    // at 0.15 m the error is 0.1 - 0.15 = -0.05, and beta / dt * error adds about
                    // -0.53 m/s to the bracket.
                    const float error = (1 - kTargetPosition) * kTravel - w.compression;
                    const float old = w.softImpulse;
                    const float delta =
                        -(1.0f / (w.kNormal + w.gamma)) * (separating + w.beta / dt * error + w.gamma * w.softImpulse);
                    // Soft and static impulse together may not fall below zero, so the suspension
                    // can push the car up but cannot pull it towards the ground. The change that
                    // survives the limit is what gets pushed.
                    w.softImpulse = std::max(-w.staticImpulse, old + delta);
                    push(w, w.up, w.softImpulse - old);
                }
                const float overlap = w.compression - kTravel;
                // The hard stop comes into play 2 mm before full compression, but position
                // correction starts 2 mm past it, at a fifth of the excess per step: an overlap of
                // 0.012 m asks for 0.01 * 10 = 0.1 m/s of separation. Its total stays at or above
                // zero, so it cannot hold the car down.
                if (overlap > -0.002f) {
                    const float separating = velocity(w).dot(w.up);
                    const float bias = 0.2f / dt * std::max(0.0f, overlap - 0.002f);
                    const float old = w.stopImpulse;
                    w.stopImpulse = std::max(0.0f, old - (separating - bias) / w.kNormal);
                    push(w, w.up, w.stopImpulse - old);
                }
                // Friction is bounded by the load reached so far, so it has to be computed after
                // the spring and the stop in every iteration. A tilted surface carries less of it
                // through the dot product.
                const float load =
                    std::max(0.0f, w.staticImpulse + w.softImpulse + w.stopImpulse) * std::max(0.0f, w.normal.dot(w.up));
                if (w.kForward > 0) {
                    // Slip is road speed less rim speed: 3 m/s with the wheel at 12 rad/s is 3 -
                    // 12 * 0.25 = 0, so no force. A faster wheel makes it negative and drives the
                    // car forward.
                    const float slip = velocity(w).dot(w.forward) - w.omega * kWheelRadius;
                    const float limit = kTyreFriction * load;
                    const float old = w.forwardImpulse;
                    w.forwardImpulse = std::clamp(old - slip / w.kForward, -limit, limit);
                    push(w, w.forward, w.forwardImpulse - old);
                    // The same impulse brakes the wheel that delivers it. Without this the spin
                    // would stay as it was and the slip would not close over the iterations.
                    w.omega -= (w.forwardImpulse - old) * kWheelRadius / w.inertia;
                }
                if (w.kSide > 0) {
                    const float slip = velocity(w).dot(w.side);
                    const float limit = kTyreFriction * load;
                    const float old = w.sideImpulse;
                    w.sideImpulse = std::clamp(old - slip / w.kSide, -limit, limit);
                    push(w, w.side, w.sideImpulse - old);
                }
            }
        // Takes off the forecast added before the solve, leaving just the impulses. Otherwise
        // gravity and the pending forces would count twice once the world steps.
        car.setLinearVelocity(car.getLinearVelocity() - dv);
        car.setAngularVelocity(car.getAngularVelocity() - dw);
        for (int i = 0; i < 2; ++i)
            omega[i] = c[i].omega;
    }
};

struct BareScene {
    // Members are built in the order they are declared: the dispatcher takes the address of
    // config, and the world those of all four parts above it, so they must stay ahead of it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* car = nullptr;
    btTransform comOffset = btTransform::getIdentity(); // object frame -> body frame
    BareWheels wheels;

    // Groups as the layers: road, the body's "IgnoreRoad", crates on "Default", rays from "Wheels".
    // Statics pair with nothing static, as in the layer.
    static constexpr int kRoadGroup = 1 << 8, kBodyGroup = 1 << 6, kDefaultGroup = 1, kWheelsGroup = 1 << 3;

    // Bullet bodies point to their shapes without owning them, so the shape is kept in shapes and
    // a plain pointer is handed out. All tiles share one box and all crates another.
    template <class T, class... A> T* shape(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = s.get();
        shapes.push_back(std::move(s));
        return raw;
    }

    explicit BareScene(int pieces = kPieces, int sleepers = 0) {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        // Road tiles and the sleepers' yard: static, asleep, never touching the body's own group.
        auto addStatic = [&](btCollisionShape* form, const btVector3& at) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(form);
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->setFriction(kFriction);
            o->setRestitution(0);
            o->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get(), kRoadGroup, ~(kBodyGroup | kRoadGroup));
            objects.push_back(std::move(o));
        };
        btBoxShape* crate = shape<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f));
        auto addCrate = [&](const sm::Vec3& at) {
            btVector3 inertia;
            crate->calculateLocalInertia(1, inertia);
            auto rb = std::make_unique<btRigidBody>(1, nullptr, crate, inertia);
            rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            rb->setSleepingThresholds(0.05f, 0.05f);
            rb->setFriction(kFriction);
            rb->setRestitution(0);
            world.addRigidBody(rb.get(), kDefaultGroup, ~0);
            objects.push_back(std::move(rb));
        };
        btBoxShape* tile = shape<btBoxShape>(btVector3(2, 0.25f, 0.5f));
        for (int i = 0; i < kRoad; ++i)
            addStatic(tile, btVector3(0, -0.25f + roadHeight(i), static_cast<float>(i) - 10));
        for (int i = 0; i < kCrates; ++i)
            addCrate(crateAt(i));
        if (sleepers > 0)
            addStatic(shape<btBoxShape>(btVector3(2.25f, 0.25f, kYardLength / 2)),
                      btVector3(7.75f, -0.25f, kYardLength / 2 - 10));
        for (int i = 0; i < sleepers; ++i)
            addCrate(sleeperAt(i));
        auto* compound = shape<btCompoundShape>(true, pieces);
        // The layer's capsule: radius 0.05, height 0.15 overall.
        btCapsuleShapeZ* piece = shape<btCapsuleShapeZ>(0.05f, 0.05f);
        btCompoundShape temp(false, pieces);
        std::vector<btScalar> masses;
        for (const PiecePose& p : stroke(pieces)) {
            temp.addChildShape(btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                                           btVector3(p.position.x, p.position.y, p.position.z)),
                               piece);
            masses.push_back(10.0f / static_cast<float>(pieces));
        }
        btVector3 inertia;
        temp.calculatePrincipalAxisTransform(masses.data(), comOffset, inertia);
        const float largest = std::max({inertia.x(), inertia.y(), inertia.z(), 1e-9f});
        for (int i = 0; i < 3; ++i)
            inertia[i] = std::max(inertia[i], largest * 1e-3f);
        for (int i = 0; i < temp.getNumChildShapes(); ++i)
            compound->addChildShape(comOffset.inverse() * temp.getChildTransform(i), piece);
        auto rb = std::make_unique<btRigidBody>(10, nullptr, compound, inertia);
        rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.65f, 0)) * comOffset);
        rb->setLinearFactor(btVector3(0, 1, 1));
        rb->setAngularFactor(btVector3(1, 0, 0));
        rb->setSleepingThresholds(0.05f, 0.05f);
        rb->setFriction(kFriction);
        rb->setRestitution(0);
        world.addRigidBody(rb.get(), kBodyGroup, ~kRoadGroup);
        car = rb.get();
        objects.push_back(std::move(rb));
        for (int i = 0; i < 100; ++i)
            step();
    }

    // The car's object origin (what our layer's transform reports).
    btVector3 position() const { return (car->getWorldTransform() * comOffset.inverse()).getOrigin(); }

    void step() {
        // The game's drive: full torque below the cruising speed, none above.
        const float torque = car->getLinearVelocity().z() < kCruise ? 20.0f : 0.0f;
        // The wheels go first so that their impulses are in the velocities Bullet then integrates.
        // The mass of 10 must be the body's, since the solve shares it out as the weight on the
        // wheels.
        wheels.solve(world, *car, comOffset, 10, torque, kRoadGroup | kDefaultGroup, kStep);
        // With zero as the sub-step limit Bullet takes a single step of exactly the time given,
        // with no accumulator, which is what one iteration is meant to measure.
        world.stepSimulation(kStep, 0, kStep);
    }
};

// Both cars drive the same way before either side is timed, or the comparison means nothing.
double g_largestGap = 0; // metres, over the check's drive
std::string compareDrives(int pieces, int sleepers, double& largestGap) {
    OurScene ours(pieces, sleepers);
    BareScene bare(pieces, sleepers);
    for (int i = 0; i < 1600; ++i) {
        ours.step();
        bare.step();
        const sm::Vec3 a = ours.car->position();
        const btVector3 b = bare.position();
        const float d = std::hypot(a.y - b.y(), a.z - b.z());
        largestGap = std::max(largestGap, static_cast<double>(d));
        if (d > 0.05f) {
            char line[160];
            std::snprintf(line, sizeof line, "the cars part at step %d: ours (%.3f, %.3f), bare (%.3f, %.3f)", i, a.y,
                          a.z, b.y(), b.z());
            return std::string(line);
        }
    }
    return std::string();
}

const std::string& trajectoryMismatch() {
    static const std::string result = compareDrives(kPieces, 0, g_largestGap);
    return result;
}

void BM_StepBareBullet(benchmark::State& state) {
    if (!trajectoryMismatch().empty()) return state.SkipWithError(trajectoryMismatch().c_str());
    auto scene = std::make_unique<BareScene>();
    for (auto _ : state)
        scene->step();
    state.counters["car_z"] = scene->position().z();
    state.counters["trajectory_gap_m"] = g_largestGap;
    state.counters["car_y"] = scene->position().y();
}
BENCHMARK(BM_StepBareBullet)->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(7);

// The play case (the camera rig on) through both sides in one run, for the ratio the layer costs:
// arguments are the body's pieces and the crates asleep in the yard. The sides take turns, 50 steps
// at a time, each timed on its own; the counters are the medians of a step and their ratio.
void BM_PlayCaseOursOverBare(benchmark::State& state) {
    const int pieces = static_cast<int>(state.range(0)), sleepers = static_cast<int>(state.range(1));
    double gap = 0;
    const std::string mismatch = compareDrives(pieces, sleepers, gap);
    if (!mismatch.empty()) return state.SkipWithError(mismatch.c_str());
    constexpr int kBlock = 50, kBlocks = 30;
    std::vector<double> ours, bare, ratios;
    for (auto _ : state) {
        state.PauseTiming();
        auto a = std::make_unique<OurScene>(pieces, sleepers);
        a->rig = a->engine->createObject("Main Camera");
        auto b = std::make_unique<BareScene>(pieces, sleepers);
        state.ResumeTiming();
        for (int k = 0; k < kBlocks; ++k) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int i = 0; i < kBlock; ++i)
                a->step();
            const auto t1 = std::chrono::steady_clock::now();
            for (int i = 0; i < kBlock; ++i)
                b->step();
            const auto t2 = std::chrono::steady_clock::now();
            const double x = std::chrono::duration<double, std::micro>(t1 - t0).count() / kBlock;
            const double y = std::chrono::duration<double, std::micro>(t2 - t1).count() / kBlock;
            ours.push_back(x);
            bare.push_back(y);
            ratios.push_back(x / y);
        }
    }
    auto median = [](std::vector<double> x) {
        std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
        return x[x.size() / 2];
    };
    state.counters["ours_step_us"] = median(ours);
    state.counters["bare_step_us"] = median(bare);
    state.counters["ours_over_bare"] = median(ratios);
    state.counters["trajectory_gap_m"] = gap;
}
BENCHMARK(BM_PlayCaseOursOverBare)
    ->ArgNames({"pieces", "asleep"})
    ->Args({100, 0})
    ->Args({300, 0})
    ->Args({600, 0})
    ->Args({1200, 0})
    ->Args({2400, 0})
    ->Args({300, 20})
    ->Args({300, 80})
    ->Args({300, 320})
    ->Args({2400, 320})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Growing a kinematic body by a sphere and two cylinders per step (as drawing does) up to the
// pieces the game's length cap allows. Counters: the median step at the 10th piece and at the last
// pieces, and the worst step. Adding a piece should cost the same early and late.
void BM_DrawCappedBodyPieces(benchmark::State& state) {
    constexpr int kCapPieces = 820; // a body drawn to its cap in short samples
    double early = 0, late = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            // The engine lives in an inner block that closes before timing resumes, so neither
            // building nor tearing it down counts towards the benchmark's time.
            sm::Engine engine;
            sm::registerPhysicsTypes();
            sm::Layers::setNames(layerNames());
            sm::installPhysics(engine);
            sm::SceneObject* root = engine.createObject("Vehicle");
            root->addBehaviour<sm::RigidBody>()->setKinematic(true);
            // One step runs with no pieces before timing resumes, so that whatever a first step
            // has to set up stays out of the figures.
            engine.physics()->step(kStep);
            std::vector<double> steps;
            state.ResumeTiming();
            // The counter goes up by three with three pieces made each time, so the last round at
            // i = 819 brings the body to 822 pieces after 274 steps.
            for (int i = 0; i < kCapPieces; i += 3) {
                const float a = 2 * kPi * static_cast<float>(i) / kCapPieces;
                for (int k = 0; k < 3; ++k) {
                    sm::SceneObject* piece = engine.createObject("piece", &root->transform());
                    piece->setLayer(sm::Layers::index("IgnoreRoad"));
                    // The three pieces of a round share one angle on the ellipse and are set 1 cm
                    // apart along z, so they overlap heavily.
                    piece->transform().setLocalPosition(
                        sm::Vec3(0, 0.3f * std::sin(a), 0.8f * std::cos(a) + 0.01f * static_cast<float>(k)));
                    auto* c = piece->addBehaviour<sm::CapsuleCollider>();
                    c->setRadius(0.05f);
                    c->setDirection(2);
                }
                // The clock covers the physics step alone. Creating the objects and colliders
                // counts towards the benchmark's own time but not towards the counters.
                const auto t0 = std::chrono::steady_clock::now();
                engine.physics()->step(kStep);
                steps.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            state.PauseTiming();
            auto median = [](std::vector<double> x) {
                std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
                return x[x.size() / 2];
            };
            // Entries 1 to 7 were taken with 6 to 24 pieces on the body and the last seven with
            // 804 to 822. Entry 0 is left out of the early median but can still set the worst
            // step. The medians are those of the last iteration, while the worst is kept over all
            // of them.
            early = median(std::vector<double>(steps.begin() + 1, steps.begin() + 8));
            late = median(std::vector<double>(steps.end() - 7, steps.end()));
            worst = std::max(worst, *std::max_element(steps.begin(), steps.end()));
        }
        state.ResumeTiming();
    }
    state.counters["step_at_10th_us"] = early;
    state.counters["step_at_cap_us"] = late;
    state.counters["worst_step_us"] = worst;
}
BENCHMARK(BM_DrawCappedBodyPieces)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3);

} // namespace
