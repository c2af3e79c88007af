// Fireworks, the umbrella and the propeller acting on a car in free space: a small rigid body standing
// in for the vehicle (turned a quarter about y like the level's vehicle, so its forward axis is the
// road's +x) and the gadget on its own body, jointed to it as at the start of play.
#include "app/game_main.h"
#include "boot/level_manager.h"
#include "gadgets/firework.h"
#include "gadgets/propeller.h"
#include "gadgets/register_gadget_types.h"
#include "gadgets/umbrella.h"
#include "platform/content.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/physics/fixed_joint.h"
#include "platform/physics/physics.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/prefs/prefs_store.h"
#include "platform/render/animator.h"
#include "platform/render/particle_system.h"
#include "services/services.h"
#include "vehicle/tool_script.h"
#include "vehicle/vehicle.h"

#include "support/game_statics.h"

#include <gtest/gtest.h>

#include <string>

namespace game::test {

// Tests drive the gadgets through the static switches on Vehicle and read the result from the
// car's body. gtest builds a new fixture for each test, so a test starts with a new engine, car
// and in-memory store.
struct ThrusterTest : ::testing::Test {
    // Declared before the engine, so it is destroyed after it. The constructor publishes its
    // address as the current store.
    sm::PrefsStore store;
    std::unique_ptr<sm::Engine> engine;
    // Both are created through the engine and kept here as plain pointers. The fixture does not
    // delete them.
    SceneObject* car = nullptr;
    sm::RigidBody* carBody = nullptr;

    ThrusterTest() {
        sm::log::setQuiet(true);
        app::registerTypes();
        registerGadgetTypes();
        EXPECT_TRUE(store.open(":memory:").ok);
        sm::PrefsStore::setCurrent(&store);
        sm::services::Services::install(std::make_unique<sm::services::Services>());
        // Vehicle and LevelManager hold their state in statics, which outlive a test. The reset
        // has to come before Vehicle::me and STATUS are set below, or it could undo them.
        resetGameStatics();
        engine = std::make_unique<sm::Engine>();
        sm::installPhysics(*engine);
        car = engine->createObject("car");
        // The z matters to the umbrella test, where a car at 4 is held and a car at 6 falls
        // freely.
        car->transform().setPosition(Vec3{0, 10, 4});
        car->transform().setEulerAngles(Vec3{0, 90, 0});
        carBody = car->addBehaviour<sm::RigidBody>();
        carBody->setMass(10);
        car->addBehaviour<sm::SphereCollider>();
        Vehicle::me = car;
        Vehicle::STATUS = "play";
    }
    // Runs before the members are destroyed, so the store still exists while the engine is being
    // finished.
    ~ThrusterTest() override { finishGameTest(engine, {}); }

    // A gadget body of `mass` beside the car, jointed to it and moving with it, carrying behaviour T.
    template <class T> T* gadget(float mass, Vec3 offset = Vec3{0, 0.6f, 0}) {
        SceneObject* g = engine->createObject("gadget");
        g->transform().setPosition(car->transform().position() + offset);
        auto* rb = g->addBehaviour<sm::RigidBody>();
        rb->setMass(mass);
        // Gravity and velocity are copied from the car once, here, so the joint has no difference
        // in speed to absorb on the first step. A test must therefore set the car's gravity and
        // velocity before it calls gadget(). Angular velocity is not copied.
        rb->setUseGravity(carBody->useGravity());
        rb->setVelocity(carBody->velocity());
        auto* c = g->addBehaviour<sm::SphereCollider>();
        c->setRadius(0.1f);
        g->addBehaviour<sm::FixedJoint>()->setConnectedBody(carBody);
        // The behaviour is added last, when the body, the collider and the joint are already on
        // the object.
        return g->addBehaviour<T>();
    }
    // A flame object with two particle children, inactive as in the template.
    SceneObject* flame(SceneObject& under) {
        SceneObject* vfx = engine->createObject("vfx", &under.transform());
        for (const char* name : {"flame", "smoke"})
            engine->createObject(name, &vfx->transform())->addBehaviour<sm::ParticleSystem>();
        // Starting inactive gives the later check its meaning: an active flame object can then
        // only be the firework's doing.
        vfx->setActive(false);
        return vfx;
    }
    void frames(int n) { engine->runFrames(static_cast<uint64_t>(n)); }
    // Counts 60 frames to the second. Adding a half before the cast rounds to the nearest frame,
    // so 0.9 s gives 54 frames and a product just under a whole number does not lose one.
    void seconds(double s) { frames(static_cast<int>(s * 60 + 0.5)); }
};

// ---------------------------------------------------------------- Firework

TEST_F(ThrusterTest, FireworkPushesAlongItsDirection) {
    struct Case {
        const char* direction;
        // Points at the static switch itself, so the loop can turn it on for one case and off
        // again afterwards.
        bool* flag;
        Vec3 way;
        const char* why;
    };
    for (const Case& c :
         {Case{"right", &Vehicle::fireworks_enabled_right, {1, 0, 0}, "the car's forward axis"},
          Case{"left", &Vehicle::fireworks_enabled_left, {-1, 0, 0}, "backwards"},
          Case{"up", &Vehicle::fireworks_enabled_up, {0, 1, 0}, "the car's up axis"}}) {
        SCOPED_TRACE(c.why);
        // The car is shared by the cases, so the speed left by the previous push is cleared. This
        // comes before gadget(), which copies the car's velocity. The position is left alone, as
        // only velocity is measured.
        carBody->setUseGravity(false);
        carBody->setVelocity(Vec3{0});
        carBody->setAngularVelocity(Vec3{0});
        // On the car's centre, so the push turns nothing.
        Firework* fw = gadget<Firework>(0.5f, Vec3{0});
        fw->direction = c.direction;
        fw->force = 100;
        *c.flag = true;
        seconds(0.5);
        const Vec3 v = carBody->velocity();
        EXPECT_GT(glm::dot(v, c.way), 2.0f) << v.x << " " << v.y << " " << v.z;
        // Subtracting the part of v along the direction leaves the sideways part. With v = (3,
        // 0.1, 0) and way = (1, 0, 0) the dot product is 3, the rest is (0, 0.1, 0) and its length
        // is 0.1, which passes.
        EXPECT_LT(glm::length(v - glm::dot(v, c.way) * c.way), 0.2f) << "no push across its direction";
        sm::destroy(&fw->object());
        *c.flag = false;
        // Destruction is deferred, so a frame is run to let the old firework go. Otherwise the
        // next case would start with two of them jointed to the car.
        frames(1);
    }
}

TEST_F(ThrusterTest, FireworksOfOneDirectionBurnTogetherAndSpendTheSwitch) {
    carBody->setUseGravity(false);
    // One sits above the car's centre and one below it. An upward push from either passes through
    // the centre, so the pair does not tip the car.
    Firework* a = gadget<Firework>(0.5f, Vec3{0, 0.6f, 0});
    Firework* b = gadget<Firework>(0.5f, Vec3{0, -0.6f, 0});
    Firework* other = gadget<Firework>(0.5f, Vec3{0});
    a->direction = b->direction = "up";
    other->direction = "down"; // no switch of that name
    SceneObject* vfx = flame(a->object());
    a->vfx = vfx;
    Vehicle::fireworks_enabled_up = true;
    frames(1);
    EXPECT_TRUE(a->activated && b->activated) << "the same frame";
    EXPECT_FALSE(other->trigger);
    EXPECT_TRUE(vfx->activeSelf());
    // With the first frame this makes 175 frames, about 2.92 s. The 0.2 s that follow bring it to
    // 187, about 3.12 s, so the two checks lie on either side of the 3 second end.
    seconds(2.9);
    EXPECT_TRUE(a->activated && b->activated && Vehicle::fireworks_enabled_up) << "a burn lasts 3 seconds";
    seconds(0.2);
    EXPECT_FALSE(a->activated || b->activated || a->trigger || b->trigger);
    EXPECT_FALSE(Vehicle::fireworks_enabled_up) << "the button's one press is spent";
    EXPECT_TRUE(vfx->activeSelf()) << "the flame object stays";
    // Both children are checked, because stopping just one of the two effects would leave the
    // other burning on a spent firework.
    for (sm::Transform* child : vfx->transform().children())
        EXPECT_FALSE(child->object().getBehaviour<sm::ParticleSystem>()->isEmitting())
            << "but stops emitting";
    // With gravity off, a change in velocity from here on would have to come from a firework still
    // pushing.
    const Vec3 after = carBody->velocity();
    seconds(0.5);
    EXPECT_NEAR(glm::length(carBody->velocity() - after), 0, 0.01f) << "no push once spent";
}

// Checks are made after 54 and 66 frames, on either side of one second. Gravity stays on because
// the test looks at the burn's timing and its switch, not at the motion.
TEST_F(ThrusterTest, DuelBurnsLastOneSecond) {
    LevelManager::PVP = true;
    Firework* fw = gadget<Firework>(0.5f);
    fw->direction = "right";
    Vehicle::fireworks_enabled_right = true;
    seconds(0.9);
    EXPECT_TRUE(fw->activated);
    seconds(0.2);
    EXPECT_FALSE(fw->activated);
    EXPECT_FALSE(Vehicle::fireworks_enabled_right);
}

// ---------------------------------------------------------------- Umbrella

TEST_F(ThrusterTest, OpenUmbrellaSlowsTheFall) {
    struct Case {
        bool enabled;
        float z;
        bool slowed;
        const char* why;
    };
    for (const Case& c :
         {Case{true, 4, true, "open on the player's side"}, Case{false, 4, false, "closed: a free fall"},
          Case{true, 6, false, "an umbrella on the enemy's side does nothing"}}) {
        SCOPED_TRACE(c.why);
        // Lifts the car back to its starting height, since the case before let it fall, and puts
        // it on the side under test. Velocity and switch are also set before the gadget is made,
        // so the umbrella begins in the right state.
        car->transform().setPosition(Vec3{0, 10, c.z});
        carBody->setVelocity(Vec3{3, 0, 0});
        carBody->setAngularVelocity(Vec3{0});
        Vehicle::umbrella_enabled = c.enabled;
        Umbrella* u = gadget<Umbrella>(5);
        seconds(1);
        const Vec3 v = carBody->velocity();
        // The two limits lie far apart, -3 for a held fall and -8.5 for a free one, so a weak hold
        // fails whichever result was expected.
        if (c.slowed) {
            EXPECT_GT(v.y, -3.0f) << "a free fall would be near -9.8 by now";
            EXPECT_LT(v.y, 0.0f) << "it still comes down";
            EXPECT_NEAR(v.x, 3, 0.3f) << "the glide keeps the car's way";
        } else {
            EXPECT_LT(v.y, -8.5f);
        }
        sm::destroy(&u->object());
        frames(1);
    }
}

// The speed of 2 is upward and gravity is off, so it should hardly change unless the umbrella acts
// on a rising car. The second half flips the switch both ways and expects the animator's
// controller to follow.
TEST_F(ThrusterTest, UmbrellaLeavesARisingCarAloneAndFollowsTheSwitchInLooks) {
    carBody->setUseGravity(false);
    carBody->setVelocity(Vec3{0, 2, 0});
    Umbrella* u = gadget<Umbrella>(5);
    SceneObject* model = engine->createObject("model", &u->object().transform());
    u->myAnimator = model->addBehaviour<sm::Animator>();
    u->open = engine->createObject("open", &u->object().transform())->addBehaviour<sm::AnimatorController>();
    u->close =
        engine->createObject("close", &u->object().transform())->addBehaviour<sm::AnimatorController>();
    seconds(0.5);
    EXPECT_NEAR(carBody->velocity().y, 2, 0.05f) << "rising: no hold";
    // After 30 frames nothing has been assigned yet. A controller is expected once the switch
    // changes, the closing one first and then the opening one.
    EXPECT_FALSE(u->myAnimator->controller) << "starts in the template's open look";
    Vehicle::umbrella_enabled = false;
    frames(2);
    EXPECT_FALSE(u->activated);
    EXPECT_EQ(u->myAnimator->controller.get(), u->close.get());
    Vehicle::umbrella_enabled = true;
    frames(2);
    EXPECT_TRUE(u->activated);
    EXPECT_EQ(u->myAnimator->controller.get(), u->open.get());
}

// ---------------------------------------------------------------- Propeller

TEST_F(ThrusterTest, PropellerLiftsTheCarAndDampsItsSpin) {
    Propeller* p = gadget<Propeller>(5);
    auto* wind = engine->createObject("wind", &p->object().transform())->addBehaviour<sm::ParticleSystem>();
    // Without this the particles could start by themselves, and the emission check would not show
    // that the propeller had turned them on.
    wind->playOnAwake = false;
    p->vfx = {wind};
    // Set after gadget(), so the car alone starts with the spin and the joint passes it on to the
    // propeller's body.
    carBody->setAngularVelocity(Vec3{0, 0, 2});
    Vehicle::propeller_enabled = true;
    // 120 frames, past the 100 needed for full blade speed: 0.25 more per frame gives 0.25 x 100 =
    // 25.
    seconds(2);
    EXPECT_GT(carBody->velocity().y, 0.5f) << "climbing against gravity";
    EXPECT_GT(car->transform().position().y, 10.5f);
    EXPECT_LT(glm::length(carBody->angularVelocity()), 0.5f) << "spin damped";
    EXPECT_TRUE(p->vfxEnabled);
    EXPECT_TRUE(wind->isEmitting());
    EXPECT_NEAR(p->angle_speed, 25, 0.01f) << "full blade speed after 100 frames";

    Vehicle::propeller_enabled = false;
    // Taken before any frame runs with the switch off, as the reference for the slowing blades.
    const float speedAtSwitch = p->angle_speed;
    seconds(1);
    // A second of free fall takes about 9.8 off the vertical speed, so this limit holds for a car
    // that was climbing at up to about 4.8 when the lift ended.
    EXPECT_LT(carBody->velocity().y, -5.0f) << "no lift from the switch on, though the blades still turn";
    EXPECT_GT(p->angle_speed, 0);
    EXPECT_LT(p->angle_speed, speedAtSwitch);
    EXPECT_FALSE(p->vfxEnabled);
    EXPECT_FALSE(wind->isEmitting());
    seconds(1);
    EXPECT_LT(p->angle_speed, 0.11f) << "stopped within 100 frames";
}

TEST_F(ThrusterTest, PropellerTurnsItsRotorsOppositeWays) {
    Propeller* p = gadget<Propeller>(1);
    SceneObject* up = engine->createObject("rotor", &p->object().transform());
    SceneObject* down = engine->createObject("rotor_under", &p->object().transform());
    p->rotator = {up};
    p->reverse_rotator = {down};
    Vehicle::propeller_enabled = true;
    frames(10);
    // 0.25 + 0.5 + ... + 2.5 degrees after ten frames.
    EXPECT_NEAR(p->angle, 13.75f, 1e-3f);
    // Both rotors keep a tilt of -90 about x. The turn about y has the same size for the two and
    // opposite signs.
    const Quat a = sm::quatFromEuler(Vec3{-90, 13.75f, 0});
    const Quat b = sm::quatFromEuler(Vec3{-90, -13.75f, 0});
    // A quaternion and its negative describe the same rotation, so the absolute dot product is
    // compared with 1.
    EXPECT_NEAR(std::abs(glm::dot(up->transform().localRotation(), a)), 1, 1e-4f);
    EXPECT_NEAR(std::abs(glm::dot(down->transform().localRotation(), b)), 1, 1e-4f);
}

// With an empty effect list the flag has to stay false although the propeller is running, so it
// does not report effects that do not exist.
TEST_F(ThrusterTest, PropellerWithoutEffectsNeverTogglesThem) {
    Propeller* p = gadget<Propeller>(1);
    Vehicle::propeller_enabled = true;
    frames(5);
    EXPECT_FALSE(p->vfxEnabled);
}

// ---------------------------------------------------------------- Templates

// What the case bar and the vehicle expect of every gadget template, and each level above the one
// before it.
TEST_F(ThrusterTest, GadgetTemplatesAtEveryLevelAreCompleteAndStronger) {
    std::string error;
    ASSERT_TRUE(sm::Content::open(CONTENT_DIR, error)) << error;
    for (const std::string kind : {"firework", "umbrella", "propeller"}) {
        // Starts again for each kind. Beginning at 0 also means that level 1 must have a strength
        // above zero.
        float last = 0;
        for (int level = 1; level <= 5; ++level) {
            // Gives names from firework_1 to firework_5, and likewise for the other two kinds.
            const std::string name = kind + "_" + std::to_string(level);
            SCOPED_TRACE(name);
            SceneObject* t = sm::Content::templateNamed(name);
            ASSERT_TRUE(t);
            EXPECT_TRUE(t->compareTag(kind));
            auto* rb = t->getBehaviour<sm::RigidBody>();
            ASSERT_TRUE(rb);
            EXPECT_TRUE(rb->isKinematic()) << "kinematic while building";
            EXPECT_TRUE(t->getBehaviour<sm::FixedJoint>()) << "the vehicle connects it at the start of play";
            EXPECT_TRUE(t->getBehaviour<sm::SphereCollider>()) << "the placement collider";
            auto* tool = t->getBehaviour<ToolScript>();
            ASSERT_TRUE(tool);
            // Asserted rather than expected, because the next line dereferences it. The other
            // pointers used further down are guarded in the same way.
            ASSERT_TRUE(tool->myCollider);
            EXPECT_FALSE(tool->myCollider->activeSelf()) << "the working collider waits for the start";
            // Mass is the measure for umbrellas and propellers. Fireworks replace it with their
            // force below.
            float strength = rb->mass();
            if (kind == "firework") {
                auto* fw = t->getBehaviour<Firework>();
                ASSERT_TRUE(fw);
                ASSERT_TRUE(fw->vfx);
                EXPECT_FALSE(fw->vfx->activeSelf());
                EXPECT_GT(fw->vfx->transform().childCount(), 0u);
                strength = fw->force;
            } else if (kind == "umbrella") {
                auto* u = t->getBehaviour<Umbrella>();
                ASSERT_TRUE(u);
                EXPECT_TRUE(u->myAnimator && u->open && u->close && u->open->clip && u->close->clip);
            } else {
                auto* p = t->getBehaviour<Propeller>();
                ASSERT_TRUE(p);
                EXPECT_FALSE(p->rotator.empty());
                EXPECT_FALSE(p->vfx.empty());
            }
            // Strictly greater, so two neighbouring levels with equal strength fail.
            EXPECT_GT(strength, last) << "stronger than the level below";
            last = strength;
        }
    }
}

} // namespace game::test
