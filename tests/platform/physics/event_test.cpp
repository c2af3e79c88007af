/*
 * Checks which trigger and collision hooks reach which objects, and how often. Tests attach a
 * Listener to the objects of interest, run fixed steps through the fixture and read the counts per
 * name of the other object. Pairs are made and ended by moving bodies, by switching colliders or
 * objects off, and by destroying objects, some of them from inside a hook. Cases that share a
 * scene stand 50 units apart and are deactivated at their end, so their counts stay separate.
 */
#include "physics_fixture.h"

#include "platform/scene_object.h"

#include <map>

namespace sm::test {
namespace {

// Counts the trigger and collision hooks an object receives, per other object's name.
struct Listener : Behaviour {
    // Objects with the same name share one entry. Reading a missing name with [] adds it with a
    // count of 0, so a check for an event that never came still works.
    std::map<std::string, int> enters, exits, collisions;
    int inside = 0; // enters minus exits, as the game's contact counters keep it
    // Holds only the latest collision. Its pointers refer to live scene objects, so read it while
    // those still exist.
    Collision last;
    void onTriggerEnter(Collider& other) override {
        ++enters[other.object().name()];
        ++inside;
    }
    void onTriggerExit(Collider& other) override {
        ++exits[other.object().name()];
        --inside;
    }
    void onCollisionEnter(const Collision& c) override {
        ++collisions[c.object->name()];
        last = c;
    }
    int total(const std::map<std::string, int>& m) const {
        int n = 0;
        for (auto& [k, v] : m)
            n += v;
        return n;
    }
};

struct VelocityPusher : Behaviour {
    RigidBody* rb = nullptr;
    Vec3 velocity{1, 0, 0};
    // Each step asks for a place one step's travel ahead of where the body is now. rb must be set
    // before the first step.
    void physicsTick() override { rb->movePosition(rb->position() + velocity * Time::fixedDeltaTime()); }
};

using EventTest = PhysicsTest;

TEST_F(EventTest, ScriptedPassesEnterAndExitOncePerPair) {
    struct Case {
        bool moverKinematic; // else dynamic, falling
        bool triggerOnMover; // else the static object is the trigger
        const char* why;
    };
    const Case cases[] = {
        {true, false, "kinematic body through a static trigger"},
        {false, false, "falling body through a static trigger"},
        {true, true, "trigger child of a kinematic body past a static box"},
        {false, true, "trigger child of a falling body past a static box"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const float x = 50.0f * static_cast<float>(n++);
        SceneObject* gate = object("Gate", Vec3(x + 5, 0, 0));
        // Exactly one side of the pair is a trigger: the gate here, or the mover's part below.
        box(gate, Vec3(1, 1, 1))->setTrigger(!c.triggerOnMover);
        auto* gateEar = gate->addBehaviour<Listener>();

        // A kinematic mover starts 5 to the left and is pushed through the gate. A dynamic one
        // starts 6 above it and falls through.
        SceneObject* mover = object("Mover", c.moverKinematic ? Vec3(x, 0, 0) : Vec3(x + 5, 6, 0));
        RigidBody* rb = body(mover, 1, c.moverKinematic);
        SceneObject* part = c.triggerOnMover ? object("Sensor", Vec3(0), &mover->transform()) : mover;
        sphere(part, 0.3f)->setTrigger(c.triggerOnMover);
        auto* moverEar = mover->addBehaviour<Listener>();
        // When the part is the mover itself they share one Listener. A second one on the same
        // object would only repeat its counts.
        auto* partEar = part != mover ? part->addBehaviour<Listener>() : moverEar;
        if (c.moverKinematic) {
            auto* p = mover->addBehaviour<VelocityPusher>();
            p->rb = rb;
            p->velocity = Vec3(2, 0, 0);
        }
        steps(300);
        gate->setActive(false); // end this case's pairs silently
        mover->setActive(false);

        // Events name the object that carries the collider, so the gate hears "Sensor" even though
        // the body belongs to "Mover".
        const std::string other = c.triggerOnMover ? "Sensor" : "Mover";
        EXPECT_EQ(gateEar->enters[other], 1);
        EXPECT_EQ(gateEar->exits[other], 1);
        EXPECT_EQ(partEar->enters["Gate"], 1);
        EXPECT_EQ(partEar->exits["Gate"], 1);
        if (partEar != moverEar) {
            EXPECT_EQ(moverEar->enters["Gate"], 1) << "the body's object hears its trigger child";
            EXPECT_EQ(moverEar->exits["Gate"], 1);
        }
        EXPECT_EQ(gateEar->total(gateEar->collisions), 0) << "triggers push nothing and report no collision";
    }
}

TEST_F(EventTest, ATriggerOverManyPiecesCountsEachPieceOnce) {
    // The wheel and driver sensors count the body pieces they touch.
    SceneObject* root = object("Vehicle", Vec3(0, 5, 0));
    body(root, 1, true);
    for (int i = 0; i < 6; ++i)
        sphere(object("piece", Vec3(static_cast<float>(i) * 0.2f, 0, 0), &root->transform()), 0.15f);
    SceneObject* sensor = object("Sensor", Vec3(0.5f, 5, 0));
    // The box spans x from -0.5 to 1.5, and the pieces' centres run from 0 to 1, so all six are
    // inside.
    box(sensor, Vec3(2, 1, 1))->setTrigger(true);
    auto* ear = sensor->addBehaviour<Listener>();
    steps(3);
    // The pieces share a name, so their entries add up under one key.
    EXPECT_EQ(ear->enters["piece"], 6);
    EXPECT_EQ(ear->inside, 6);
    steps(20);
    EXPECT_EQ(ear->enters["piece"], 6) << "resting overlaps do not repeat";
    // The move lifts the whole body 45 units out of the sensor. Every piece must then report its
    // own exit.
    root->transform().setPosition(Vec3(0, 50, 0));
    steps(2);
    EXPECT_EQ(ear->exits["piece"], 6);
    EXPECT_EQ(ear->inside, 0);
}

// A body at rest leaves its triggers where they are between steps; whatever moves one (the trigger
// on the body, the body itself, kinematic or dynamic) must still carry it into the gate.
TEST_F(EventTest, TriggersOfABodyAtRestFollowWhatMovesThem) {
    struct Case {
        bool kinematic;
        bool moveTheTrigger; // else the body
        const char* why;
    };
    const Case cases[] = {
        {true, true, "a trigger moved on a kinematic body at rest"},
        {true, false, "a kinematic body at rest moved by its transform"},
        {false, true, "a trigger moved on a sleeping dynamic body"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const float x = 50.0f * static_cast<float>(n++);
        box(object("Floor", Vec3(x, -0.5f, 0)), Vec3(20, 1, 20));
        SceneObject* gate = object("Gate", Vec3(x + 5, 0.5f, 0));
        box(gate, Vec3(1, 1, 1));
        SceneObject* mover = object("Mover", Vec3(x, 0.5f, 0));
        body(mover, 1, c.kinematic);
        box(mover, Vec3(1, 1, 1));
        SceneObject* sensor = object("Sensor", Vec3(0), &mover->transform());
        sphere(sensor, 0.3f)->setTrigger(true);
        auto* ear = sensor->addBehaviour<Listener>();
        // The long wait lets the dynamic body fall asleep. The sensor reaches x + 0.3 and the gate
        // begins at x + 4.5.
        steps(120); // settled: nothing touches the gate
        ASSERT_EQ(ear->enters["Gate"], 0);
        if (c.moveTheTrigger)
            sensor->transform().setLocalPosition(Vec3(5, 0, 0));
        else
            mover->transform().setPosition(Vec3(x + 5, 0.5f, 0));
        // Either move puts the sensor's centre on the gate's: local x 5 on a mover at x, or the
        // mover itself at x + 5.
        steps(2);
        EXPECT_EQ(ear->enters["Gate"], 1);
        gate->setActive(false);
        mover->setActive(false);
    }
}

TEST_F(EventTest, StaticCollidersAloneReportNothing) {
    SceneObject* a = object("A", Vec3(0));
    // A is a trigger overlapping both a solid box and a second trigger, so neither kind of pair
    // may report.
    box(a, Vec3(1))->setTrigger(true);
    auto* ear = a->addBehaviour<Listener>();
    box(object("B", Vec3(0.2f, 0, 0)), Vec3(1));
    SceneObject* c = object("C", Vec3(0, 0.3f, 0));
    box(c, Vec3(1))->setTrigger(true);
    steps(10);
    EXPECT_EQ(ear->total(ear->enters), 0) << "no rigid body on either side";
}

TEST_F(EventTest, DisabledOrDestroyedCollidersEndTheirPairsSilently) {
    SceneObject* zone = object("Zone", Vec3(0));
    BoxCollider* zoneBox = box(zone, Vec3(4));
    zoneBox->setTrigger(true);
    auto* zoneEar = zone->addBehaviour<Listener>();
    SceneObject* a = object("A", Vec3(0));
    sphere(a, 0.5f);
    body(a, 1, true);
    SceneObject* b = object("B", Vec3(1, 0, 0));
    sphere(b, 0.5f);
    body(b, 1, true);
    steps(3);
    ASSERT_EQ(zoneEar->inside, 2);

    a->getBehaviour<SphereCollider>()->setEnabled(false);
    // B goes in the same gap between steps as A's collider, so both ways of ending a pair are
    // tried at once.
    engine.destroy(b);
    steps(5);
    EXPECT_EQ(zoneEar->total(zoneEar->exits), 0);
    a->getBehaviour<SphereCollider>()->setEnabled(true);
    steps(3);
    // The first entry plus this one. B's entry is counted under its own name.
    EXPECT_EQ(zoneEar->enters["A"], 2) << "enabled again: a new pair";

    zoneBox->setEnabled(false);
    steps(3);
    zoneBox->setEnabled(true);
    steps(3);
    // Switching off the zone's collider ends the pair too, so turning it on again brings a third
    // entry for A.
    EXPECT_EQ(zoneEar->enters["A"], 3);
    // With no exits sent, inside now stands at 4: three entries for A and one for B. A counter
    // kept as enters minus exits does not come down when a collider is switched off.
    EXPECT_EQ(zoneEar->total(zoneEar->exits), 0);
}

// Destroys what it touches and deactivates itself: the rest of the step's events must still be safe.
struct Saw : Behaviour {
    int cuts = 0;
    void onTriggerEnter(Collider& other) override {
        ++cuts;
        // The object can still be used on the next line, so destroy does not free it during the
        // hook.
        engine().destroy(&other.object());
        other.object().setActive(false);
    }
    static Engine& engine() { return Engine::get(); }
};

TEST_F(EventTest, HooksMayDestroyAndDeactivateDuringDelivery) {
    SceneObject* saw = object("Saw", Vec3(0));
    box(saw, Vec3(3))->setTrigger(true);
    auto* s = saw->addBehaviour<Saw>();
    std::vector<Listener*> ears;
    for (int i = 0; i < 4; ++i) {
        // The centres lie at -0.5, -0.2, 0.1 and 0.4, all within the saw's reach of 1.5 each way.
        // The four entries therefore fall due together, and each hook removes an object while
        // others are waiting.
        SceneObject* p = object("piece" + std::to_string(i), Vec3(static_cast<float>(i) * 0.3f - 0.5f, 0, 0));
        sphere(p, 0.2f);
        body(p, 1, true);
        ears.push_back(p->addBehaviour<Listener>());
    }
    steps(3);
    EXPECT_EQ(s->cuts, 4);
    steps(5);
    // Deactivated and destroyed pieces must not enter again in later steps.
    EXPECT_EQ(s->cuts, 4);
}

TEST_F(EventTest, CollisionEntryIsReportedOncePerContactWithTheOtherSide) {
    SceneObject* g = ground();
    auto* groundEar = g->addBehaviour<Listener>();
    RigidBody* rb = crate(Vec3(0, 3, 0));
    auto* crateEar = rb->object().addBehaviour<Listener>();
    steps(150);
    EXPECT_EQ(crateEar->collisions["Ground"], 1);
    EXPECT_EQ(groundEar->collisions["Crate"], 1);
    EXPECT_EQ(crateEar->last.collider, g->getBehaviour<BoxCollider>());
    // The ground has a collider but no rigid body.
    EXPECT_EQ(crateEar->last.body, nullptr);
    EXPECT_GT(crateEar->last.normal.y, 0.99f) << "from the ground toward the crate";
    EXPECT_LT(crateEar->last.relativeVelocity.y, -5) << "the crate was falling onto it";
    EXPECT_GT(crateEar->last.impulse, 0);
    EXPECT_NEAR(crateEar->last.point.y, 0, 0.1f) << "where they met, within a step's fall";
    EXPECT_EQ(groundEar->last.body, rb);
    // Each side gets the normal pointing toward itself, so the ground sees the crate's normal
    // reversed.
    EXPECT_LT(groundEar->last.normal.y, -0.99f);

    // Lifting the crate ends the contact, which lets the next landing count as a new one.
    rb->object().transform().setPosition(Vec3(0, 3, 0));
    steps(100);
    EXPECT_EQ(crateEar->collisions["Ground"], 2) << "a new landing is a new contact";
}

TEST_F(EventTest, PiecesOfABodyReportThroughTheBodyObject) {
    ground();
    SceneObject* root = object("Vehicle", Vec3(0, 2, 0));
    // The body sits on the root, which has no collider of its own. Only the piece can touch the
    // ground.
    body(root, 1);
    SceneObject* piece = object("piece", Vec3(0), &root->transform());
    sphere(piece, 0.25f);
    auto* rootEar = root->addBehaviour<Listener>();
    auto* pieceEar = piece->addBehaviour<Listener>();
    steps(100);
    // One landing is heard twice, by the body's object and by the piece that touched, once each.
    EXPECT_EQ(rootEar->collisions["Ground"], 1);
    EXPECT_EQ(pieceEar->collisions["Ground"], 1);
}

} // namespace
} // namespace sm::test
