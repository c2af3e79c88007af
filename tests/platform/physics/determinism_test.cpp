// Same binary, same inputs: the same simulation, bit for bit.
#include "physics_fixture.h"

#include "platform/scene_object.h"

#include <cstring>

namespace sm::test {
namespace {

// Enters, exits and collisions go into one number, enough to show that two runs differ.
struct Counter : Behaviour {
    int events = 0;
    void onTriggerEnter(Collider&) override { ++events; }
    void onTriggerExit(Collider&) override { ++events; }
    void onCollisionEnter(const Collision&) override { ++events; }
};

// Grows a body by one piece every few steps, like a stroke being drawn, and sets off a blast.
struct Script : Behaviour {
    SceneObject* drawn = nullptr;
    std::vector<RigidBody*> crates;
    int step = 0;
    void physicsTick() override {
        ++step;
        // Pieces come at steps 4, 8 and so on up to 1196. The x offset repeats every 40 steps:
        // step 4 gives 0.2, step 36 gives 1.8 and step 40 gives 0 again, so later pieces land on
        // earlier ones.
        if (step % 4 == 0 && step < 1200) {
            SceneObject* p = Engine::get().createObject("piece", &drawn->transform());
            p->transform().setLocalPosition(Vec3(0.05f * static_cast<float>(step % 40), 0.3f, 0));
            p->addBehaviour<SphereCollider>()->setRadius(0.06f);
        }
        // Step 900 also adds a piece, so the blast goes off while the body is still growing.
        if (step == 900)
            for (RigidBody* c : crates)
                c->addExplosionForce(400, Vec3(3, 0, 8), 6);
    }
};

struct Snapshot {
    // Thirteen floats per body, in the order the bodies were listed.
    std::vector<float> numbers;
    int events = 0;
};

Snapshot runBusyScene() {
    // The engine lives only as long as this call, so the second run builds its scene from the
    // start.
    Engine engine;
    registerPhysicsTypes();
    // The names must be in place before Layers::index looks them up below.
    Layers::setNames(gameLayers());
    installPhysics(engine);
    std::string error;
    EXPECT_TRUE(Physics::loadCollisionsFile(std::string(TEST_CONTENT_DIR) + "/layers.json", error)) << error;
    std::vector<RigidBody*> bodies;
    std::vector<Counter*> counters;
    auto make = [&](const char* name, Vec3 at) {
        SceneObject* o = engine.createObject(name);
        o->transform().setPosition(at);
        return o;
    };
    // A road of tiles with bumps.
    for (int i = 0; i < 40; ++i) {
        // Every fifth tile is raised, so its top lies at 0.04 where the others are at 0.
        SceneObject* tile = make("tile", Vec3(0, -0.5f + (i % 5 == 0 ? 0.04f : 0.0f), static_cast<float>(i)));
        tile->setLayer(Layers::index("Road"));
        tile->addBehaviour<BoxCollider>()->setSize(Vec3(6, 1, 1));
    }
    // Crates stacked ahead, a coin trigger, a swinging weight.
    std::vector<RigidBody*> crates;
    for (int i = 0; i < 10; ++i) {
        // Three crates per row at x -1, 0 and 1. The integer division i / 3 gives the row, so the
        // tenth crate sits alone on a fourth row at y 3.5.
        SceneObject* c =
            make("crate", Vec3(static_cast<float>(i % 3) - 1, 0.5f + static_cast<float>(i / 3), 8));
        c->addBehaviour<BoxCollider>()->setSize(Vec3(0.9f));
        auto* rb = c->addBehaviour<RigidBody>();
        rb->setMass(0.5f);
        counters.push_back(c->addBehaviour<Counter>());
        bodies.push_back(rb);
        crates.push_back(rb);
    }
    SceneObject* coin = make("coin", Vec3(0, 0.5f, 4));
    auto* coinShape = coin->addBehaviour<SphereCollider>();
    coinShape->setRadius(0.4f);
    coinShape->setTrigger(true);
    counters.push_back(coin->addBehaviour<Counter>());
    SceneObject* weight = make("weight", Vec3(2.5f, 2, 2));
    weight->addBehaviour<BoxCollider>()->setSize(Vec3(0.3f));
    auto* wrb = weight->addBehaviour<RigidBody>();
    bodies.push_back(wrb);
    SceneObject* arm = make("arm", Vec3(2.5f, 2, 3));
    arm->addBehaviour<CapsuleCollider>()->setDirection(2);
    auto* arb = arm->addBehaviour<RigidBody>();
    bodies.push_back(arb);
    weight->addBehaviour<FixedJoint>();
    auto* cj = arm->addBehaviour<ConfigurableJoint>();
    // One unit back from the arm at z 3 is z 2, the centre of the weight it is joined to.
    cj->setAnchor(Vec3(0, 0, -1));
    cj->setConnectedBody(wrb);
    cj->setLinearMotion(JointMotion::Locked, JointMotion::Locked, JointMotion::Locked);
    cj->setAngularXDrive(JointDrive{5, 0.5f});
    cj->setTargetRotation(quatFromEuler(Vec3(30, 0, 0)));

    // The car.
    SceneObject* car = make("car", Vec3(0, 0.3f, 0));
    car->setLayer(Layers::index("IgnoreRoad"));
    car->addBehaviour<BoxCollider>()->setSize(Vec3(0.5f, 0.1f, 1));
    auto* crb = car->addBehaviour<RigidBody>();
    crb->setMass(2);
    // The car can neither drift along x nor turn about y or z. It keeps to its lane and may still
    // pitch over the bumps.
    crb->setFreezePosition({true, false, false});
    crb->setFreezeRotation({false, true, true});
    // The car has to be the last body added, because the test finds its numbers at the end of the
    // snapshot.
    bodies.push_back(crb);
    counters.push_back(car->addBehaviour<Counter>());
    SceneObject* drawn = engine.createObject("body", &car->transform());
    drawn->setLayer(Layers::index("IgnoreRoad"));
    for (float z : {0.4f, -0.4f}) {
        SceneObject* w = engine.createObject("wheel", &car->transform());
        w->transform().setLocalPosition(Vec3(0, -0.1f, z));
        w->setLayer(Layers::index("Wheels"));
        auto* wc = w->addBehaviour<WheelCollider>();
        wc->setRadius(0.1f);
        wc->setSuspensionDistance(0.1f);
        wc->setSpring(3000);
        wc->setDamper(150);
        wc->setMass(0.5f);
        wc->setMotorTorque(0.4f);
        SceneObject* sensor = engine.createObject("sensor", &w->transform());
        auto* s = sensor->addBehaviour<SphereCollider>();
        // The sensor reaches 0.02 beyond the wheel's radius.
        s->setRadius(0.12f);
        s->setTrigger(true);
        counters.push_back(sensor->addBehaviour<Counter>());
    }
    auto* script = car->addBehaviour<Script>();
    // Set before the first frame runs, since physicsTick follows this pointer from its fourth step
    // on.
    script->drawn = drawn;
    script->crates = crates;

    Snapshot snap;
    // The target is set from the present count, and the loop counts physics steps rather than
    // frames.
    const uint64_t until = Time::physicsStepCount() + 2000;
    while (Time::physicsStepCount() < until)
        engine.runFrame();
    for (RigidBody* rb : bodies) {
        const Vec3 p = rb->position(), v = rb->velocity(), w = rb->angularVelocity();
        const Quat q = rb->rotation();
        snap.numbers.insert(snap.numbers.end(),
                            {p.x, p.y, p.z, q.w, q.x, q.y, q.z, v.x, v.y, v.z, w.x, w.y, w.z});
    }
    for (Counter* c : counters)
        snap.events += c->events;
    return snap;
}

TEST(PhysicsDeterminism, TwoRunsOfABusySceneEndBitIdentical) {
    const Snapshot a = runBusyScene();
    const Snapshot b = runBusyScene();
    // The sizes must agree first, or memcmp could read past the end of the shorter list.
    ASSERT_EQ(a.numbers.size(), b.numbers.size());
    // Comparing bytes allows no tolerance, and even 0 and -0 count as different.
    EXPECT_EQ(std::memcmp(a.numbers.data(), b.numbers.data(), a.numbers.size() * sizeof(float)), 0);
    EXPECT_EQ(a.events, b.events);
    EXPECT_GT(a.events, 10) << "the scene did something";
    // Thirteen bodies give 169 numbers. The car's begin at 156 and its z is the third, at 158. It
    // started at z 0.
    EXPECT_GT(a.numbers[a.numbers.size() - 13 + 2], 5.0f) << "the car drove along the road";
}

} // namespace
} // namespace sm::test
