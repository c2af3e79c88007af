// One physics step of the game's heaviest scene: a drawn body of 300 pieces on two wheels driving
// over a road of 400 pieces through 20 crates, through our layer and, for comparison, the same shapes
// stepped by bare Bullet (same world settings and filtering, two suspension rays for the wheels).
// The crates stand at the roadside so that both cars meet the same contacts.
// Each repetition builds the scene afresh, lets it settle for 100 steps and times 1500 steps (the car
// covers about 90 m of the road). Compare the medians: ours / bare is the layer's overhead.
#include "platform/engine.h"
#include "platform/layers.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene_object.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr float kStep = 0.02f;
constexpr int kPieces = 300;
constexpr int kRoad = 400;
constexpr int kCrates = 20;
constexpr float kCruise = 3; // m/s
constexpr float kPi = std::numbers::pi_v<float>;

// The drawn stroke: a closed loop 1.6 m long and 0.6 m high in the car's y-z plane.
struct PiecePose {
    sm::Vec3 position;
    sm::Quat rotation; // capsule along local z, laid along the stroke
};

std::vector<PiecePose> stroke() {
    std::vector<PiecePose> out;
    for (int i = 0; i < kPieces; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / kPieces;
        const sm::Vec3 p(0, 0.3f * std::sin(a), 0.8f * std::cos(a));
        const sm::Vec3 tangent = glm::normalize(sm::Vec3(0, 0.3f * std::cos(a), -0.8f * std::sin(a)));
        out.push_back({p, sm::lookRotation(tangent)});
    }
    return out;
}

const std::vector<std::string>& layerNames() {
    static const std::vector<std::string> names = {
        "Default", "TransparentFX", "Ignore Raycast", "Wheels", "Water",
        "UI",      "IgnoreRoad",    "WorkshopItem",   "Road",   "Ragdoll"};
    return names;
}

float roadHeight(int i) {
    return i % 10 == 5 ? 0.03f : 0.0f;
} // a bump every ten metres

// Crates in pairs at the roadside, one on another, every eight metres along the car's way.
sm::Vec3 crateAt(int i) {
    const float side = (i / 2) % 2 == 0 ? 1.5f : -1.5f;
    return sm::Vec3(side, i % 2 == 0 ? 0.2f : 0.6f, 12 + 8.0f * static_cast<float>(i / 2));
}

// ---------------------------------------------------------------- through our layer

struct OurScene {
    std::unique_ptr<sm::Engine> engine;
    sm::RigidBody* car = nullptr;
    sm::WheelCollider* wheels[2] = {nullptr, nullptr};

    OurScene() {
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
        sm::SceneObject* root = engine->createObject("Vehicle");
        root->transform().setPosition(sm::Vec3(0, 0.65f, 0));
        car = root->addBehaviour<sm::RigidBody>();
        car->setMass(10);
        car->setFreezePosition({true, false, false});
        car->setFreezeRotation({false, true, true});
        sm::SceneObject* pod = engine->createObject("pod", &root->transform());
        sm::SceneObject* body = engine->createObject("body", &pod->transform());
        for (const PiecePose& p : stroke()) {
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
            wc->setRadius(0.25f);
            wc->setSuspensionDistance(0.2f);
            wc->setSpring(8000);
            wc->setDamper(600);
            wc->setMass(1);
            wheels[i] = wc;
        }
        for (int i = 0; i < 100; ++i)
            step();
    }

    void step() {
        // The game's drive: full torque below the cruising speed, none above.
        const float torque = car->velocity().z < kCruise ? 20.0f : 0.0f;
        for (auto* w : wheels)
            w->setMotorTorque(torque);
        engine->physics()->step(kStep);
        engine->physics()->dispatchEvents();
    }
};

void BM_StepThroughOurLayer(benchmark::State& state) {
    auto scene = std::make_unique<OurScene>();
    for (auto _ : state)
        scene->step();
    state.counters["car_z"] = scene->car->position().z;
    state.counters["car_y"] = scene->car->position().y;
}
BENCHMARK(BM_StepThroughOurLayer)->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(7);

// ---------------------------------------------------------------- bare Bullet

struct BareScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    btRigidBody* car = nullptr;
    btVector3 wheelAttach[2] = {btVector3(0, -0.3f, 0.7f), btVector3(0, -0.3f, -0.7f)};

    static constexpr int kRoadGroup = 1 << 8, kBodyGroup = 1 << 6, kDefaultGroup = 1;

    template <class T, class... A> T* shape(A&&... args) {
        auto s = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = s.get();
        shapes.push_back(std::move(s));
        return raw;
    }

    BareScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        world.getDispatchInfo().m_deterministicOverlappingPairs = true;
        btBoxShape* tile = shape<btBoxShape>(btVector3(2, 0.25f, 0.5f));
        for (int i = 0; i < kRoad; ++i) {
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(tile);
            o->setWorldTransform(
                btTransform(btQuaternion::getIdentity(),
                            btVector3(0, -0.25f + roadHeight(i), static_cast<float>(i) - 10)));
            o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
            o->forceActivationState(ISLAND_SLEEPING);
            world.addCollisionObject(o.get(), kRoadGroup, ~kBodyGroup);
            objects.push_back(std::move(o));
        }
        btBoxShape* crate = shape<btBoxShape>(btVector3(0.2f, 0.2f, 0.2f));
        for (int i = 0; i < kCrates; ++i) {
            btVector3 inertia;
            crate->calculateLocalInertia(1, inertia);
            auto rb = std::make_unique<btRigidBody>(1, nullptr, crate, inertia);
            const sm::Vec3 at = crateAt(i);
            rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(at.x, at.y, at.z)));
            rb->setSleepingThresholds(0.05f, 0.05f);
            world.addRigidBody(rb.get(), kDefaultGroup, ~0);
            objects.push_back(std::move(rb));
        }
        auto* compound = shape<btCompoundShape>(true, kPieces);
        btCapsuleShapeZ* piece = shape<btCapsuleShapeZ>(0.05f, 0.05f);
        std::vector<btScalar> masses;
        for (const PiecePose& p : stroke()) {
            compound->addChildShape(
                btTransform(btQuaternion(p.rotation.x, p.rotation.y, p.rotation.z, p.rotation.w),
                            btVector3(p.position.x, p.position.y, p.position.z)),
                piece);
            masses.push_back(10.0f / kPieces);
        }
        btTransform principal;
        btVector3 inertia;
        compound->calculatePrincipalAxisTransform(masses.data(), principal, inertia);
        auto rb = std::make_unique<btRigidBody>(10, nullptr, compound, inertia);
        rb->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.65f, 0)));
        rb->setLinearFactor(btVector3(0, 1, 1));
        rb->setAngularFactor(btVector3(1, 0, 0));
        rb->setSleepingThresholds(0.05f, 0.05f);
        world.addRigidBody(rb.get(), kBodyGroup, ~kRoadGroup);
        car = rb.get();
        objects.push_back(std::move(rb));
        for (int i = 0; i < 100; ++i)
            step();
    }

    void step() {
        // Two suspension rays and a speed hold stand in for the wheels.
        const btTransform& t = car->getWorldTransform();
        const btVector3 up = t.getBasis().getColumn(1);
        for (const btVector3& local : wheelAttach) {
            const btVector3 from = t * local;
            const btVector3 to = from - up * 0.45f;
            btCollisionWorld::ClosestRayResultCallback ray(from, to);
            ray.m_collisionFilterGroup = 1 << 3;
            ray.m_collisionFilterMask = kRoadGroup | kDefaultGroup;
            world.rayTest(from, to, ray);
            if (!ray.hasHit()) continue;
            const float compression = 0.45f * (1 - ray.m_closestHitFraction);
            const btVector3 rel = from - car->getCenterOfMassPosition();
            const float speed = car->getVelocityInLocalPoint(rel).dot(up);
            const float force = std::clamp(8000 * (compression - 0.1f) - 600 * speed + 49.05f, 0.0f, 500.0f);
            car->applyImpulse(up * force * kStep, rel);
        }
        btVector3 v = car->getLinearVelocity();
        if (v.z() < kCruise) v.setZ(std::min(kCruise, v.z() + 0.2f));
        car->setLinearVelocity(v);
        car->activate(true);
        world.stepSimulation(kStep, 0, kStep);
    }
};

void BM_StepBareBullet(benchmark::State& state) {
    auto scene = std::make_unique<BareScene>();
    for (auto _ : state)
        scene->step();
    state.counters["car_z"] = scene->car->getCenterOfMassPosition().z();
    state.counters["car_y"] = scene->car->getCenterOfMassPosition().y();
}
BENCHMARK(BM_StepBareBullet)->Unit(benchmark::kMicrosecond)->Iterations(1500)->Repetitions(7);

// Growing a kinematic body by a sphere and two cylinders per step (as drawing does) up to the
// pieces the game's length cap allows. Counters: the median step at the 10th piece and at the last
// pieces, and the worst step. Adding a piece should cost the same early and late.
void BM_DrawCappedBodyPieces(benchmark::State& state) {
    constexpr int kCapPieces = 820; // a body drawn to its cap in short samples
    double early = 0, late = 0, worst = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            sm::Engine engine;
            sm::registerPhysicsTypes();
            sm::Layers::setNames(layerNames());
            sm::installPhysics(engine);
            sm::SceneObject* root = engine.createObject("Vehicle");
            root->addBehaviour<sm::RigidBody>()->setKinematic(true);
            engine.physics()->step(kStep);
            std::vector<double> steps;
            state.ResumeTiming();
            for (int i = 0; i < kCapPieces; i += 3) {
                const float a = 2 * kPi * static_cast<float>(i) / kCapPieces;
                for (int k = 0; k < 3; ++k) {
                    sm::SceneObject* piece = engine.createObject("piece", &root->transform());
                    piece->setLayer(sm::Layers::index("IgnoreRoad"));
                    piece->transform().setLocalPosition(
                        sm::Vec3(0, 0.3f * std::sin(a), 0.8f * std::cos(a) + 0.01f * static_cast<float>(k)));
                    auto* c = piece->addBehaviour<sm::CapsuleCollider>();
                    c->setRadius(0.05f);
                    c->setDirection(2);
                }
                const auto t0 = std::chrono::steady_clock::now();
                engine.physics()->step(kStep);
                steps.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
            }
            state.PauseTiming();
            auto median = [](std::vector<double> x) {
                std::nth_element(x.begin(), x.begin() + static_cast<long>(x.size() / 2), x.end());
                return x[x.size() / 2];
            };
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
