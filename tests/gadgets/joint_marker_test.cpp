// Joint markers (shown only while drawing, following their points just in front of the vehicle,
// attaching and detaching as contact comes and goes) and the spin helpers.
#include "driver_fixture.h"

#include "gadgets/angle.h"
#include "gadgets/physic_angle.h"
#include "platform/render/sprite_renderer.h"
#include "platform/time.h"
#include "vehicle/check_car_collision.h"

namespace game::test {
namespace {

struct MarkerTest : DriverTest {
    // The driver's markers, by kind.
    JointSprite* marker(JointSpawner::Type type) {
        for (SceneObject* r : engine->roots())
            if (auto* m = r->getBehaviour<JointSprite>(); m && !r->isPendingDestroy() && m->type == type)
                return m;
        return nullptr;
    }
    std::vector<JointSprite*> markers() {
        std::vector<JointSprite*> out;
        for (SceneObject* r : engine->roots())
            if (auto* m = r->getBehaviour<JointSprite>(); m && !r->isPendingDestroy()) out.push_back(m);
        return out;
    }
    static bool shown(JointSprite* m) { return m->picture()->enabled(); }
    static const sm::Sprite* picture(JointSprite* m) { return m->picture()->sprite.get(); }
};

TEST_F(MarkerTest, ShownOnlyWhileDrawingWithNoMenuOpen) {
    loadLevel();
    ASSERT_TRUE(dropDriver(0, 0));
    frames(2);
    ASSERT_EQ(markers().size(), 3u);
    struct Case {
        const char* state;
        const char* menu;
        bool shown;
        const char* why;
    };
    for (const Case& c :
         {Case{"draw", nullptr, true, "drawing"}, Case{"draw", "shop", false, "the shop covers the screen"},
          Case{"draw", "workshop", false, "the workshop"}, Case{"draw", "pvp", false, "the duel offer"},
          Case{"draw", "spin", false, "the spin wheel"},
          Case{"waitForPreview", nullptr, false, "the preview replays"},
          Case{"waitForDraw", nullptr, false, "the camera settles"},
          Case{"waitForPlay", nullptr, false, "start pressed"},
          Case{"draw", nullptr, true, "back to drawing"}}) {
        SCOPED_TRACE(c.why);
        Vehicle::STATUS = c.state;
        if (c.menu) panel(c.menu)->setActive(true);
        frames(1);
        for (JointSprite* m : markers())
            EXPECT_EQ(shown(m), c.shown);
        if (c.menu) panel(c.menu)->setActive(false);
    }
}

// Each marker sits on its point's x and y, just in front of the vehicle, whatever the point's depth.
TEST_F(MarkerTest, FollowsItsPointJustInFrontOfTheVehicle) {
    loadLevel();
    RagdollController* rc = dropDriver(-60, 20);
    ASSERT_TRUE(rc);
    frames(2);
    for (float depth : {0.0f, 40.0f, -25.0f}) {
        SCOPED_TRACE("depth " + std::to_string(depth));
        Vec3 p = rc->transform().localPosition();
        rc->transform().setLocalPosition(Vec3{depth, p.y, p.z});
        frames(2);
        for (JointSprite* m : markers()) {
            const Vec3 point = m->myTarget->transform().position();
            const Vec3 at = m->transform().position();
            EXPECT_FLOAT_EQ(at.x, point.x);
            EXPECT_FLOAT_EQ(at.y, point.y);
            EXPECT_FLOAT_EQ(at.z, Vehicle::me->transform().position().z - 0.03f);
            if (depth != 0) {
                EXPECT_GT(std::abs(point.z - at.z), 0.05f) << "the point itself is deeper or nearer";
            }
        }
    }
}

// Contact tells the driver which piece a point touches. Losing it outside drawing keeps the marker
// attached; in drawing it detaches; touching again attaches with the pop once more.
TEST_F(MarkerTest, ContactComesAndGoes) {
    loadLevel();
    RagdollController* rc = seatedDriver();
    ASSERT_TRUE(rc);
    JointSprite* feet = marker(JointSpawner::Type::foot);
    JointSprite* hands = marker(JointSpawner::Type::arm);
    ASSERT_TRUE(feet && hands);
    auto* sensor = feet->collisionListener.get();
    ASSERT_TRUE(sensor);
    EXPECT_TRUE(feet->isAttached());
    EXPECT_FALSE(hands->isAttached());
    EXPECT_EQ(rc->connectFoot.get(), sensor->lastCollider.get());
    EXPECT_TRUE(rc->connectFoot->object().compareTag("body"));
    EXPECT_EQ(picture(feet), feet->attachedSprite.get());
    EXPECT_EQ(picture(hands), hands->defaultSprite.get());
    seconds(0.3); // the pop of the first attach is over
    const Vec3 seated = rc->transform().localPosition();
    const Vec3 away = seated + Vec3{0, 190, 0};
    const Vec3 scale = feet->transform().localScale();

    struct Step {
        const char* state;
        Vec3 at;
        bool attached;
        const char* why;
    };
    for (const Step& s : {Step{"waitForDraw", away, true, "lifted off outside drawing: still attached"},
                          Step{"draw", away, false, "back in drawing it lets go"},
                          Step{"draw", seated, true, "set down again: attached"}}) {
        SCOPED_TRACE(s.why);
        Vehicle::STATUS = s.state;
        // Carried the way a grab carries it: the handles ride along.
        rc->RemoveFixers();
        rc->transform().setLocalPosition(s.at);
        rc->SetFixers();
        frames(3);
        EXPECT_EQ(feet->isAttached(), s.attached);
        EXPECT_EQ(rc->connectFoot != nullptr, s.attached);
        EXPECT_EQ(picture(feet), s.attached ? feet->attachedSprite.get() : feet->defaultSprite.get());
    }
    // The pop of the last attach: up by a fifth within 0.1 s, back by 0.2 s.
    frames(2);
    EXPECT_GT(feet->transform().localScale().x, scale.x * 1.1f);
    EXPECT_LE(feet->transform().localScale().x, scale.x * 1.2f + 1e-6f);
    seconds(0.3);
    EXPECT_NEAR(feet->transform().localScale().x, scale.x, 1e-6f);
}

// A driver sent back to its case takes its handles, points and markers with it.
TEST_F(MarkerTest, DiscardedDriverTakesItsMarkersAlong) {
    loadLevel();
    RagdollController* rc = dropDriver(0, 0);
    ASSERT_TRUE(rc);
    frames(2);
    ASSERT_EQ(markers().size(), 3u);
    const Ref<SceneObject> hand = rc->handFixer, leg = rc->legFixer, driverObj = &rc->object();
    const int before = bar()->cases[kDriverCase].amount;
    rc->object().getBehaviour<ToolScript>()->Detached();
    frames(2);
    EXPECT_FALSE(driverObj);
    EXPECT_FALSE(hand);
    EXPECT_FALSE(leg);
    EXPECT_TRUE(markers().empty());
    EXPECT_EQ(bar()->cases[kDriverCase].amount, before + 1);
}

TEST_F(MarkerTest, AngleTurnsByItsSpeedsEveryFrame) {
    loadLevel();
    struct Case {
        Vec3 start, speed;
        int frames;
        const char* why;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 3}, 10, "about z"},
                          Case{{10, 20, 30}, {1, -2, 0.5f}, 7, "all three from a start"},
                          Case{{0, 350, 0}, {0, 5, 0}, 4, "through 360"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* o = engine->createObject("spinner");
        o->transform().setLocalEulerAngles(c.start);
        auto* a = o->addBehaviour<ANGLE>();
        a->x_speed = c.speed.x, a->y_speed = c.speed.y, a->z_speed = c.speed.z;
        frames(c.frames);
        const Quat expected = sm::quatFromEuler(c.start + c.speed * static_cast<float>(c.frames));
        EXPECT_GT(std::abs(glm::dot(o->transform().localRotation(), expected)), 1 - 1e-6f);
        sm::destroy(o);
    }
}

TEST_F(MarkerTest, PhysicAngleTurnsItsBodyEveryStep) {
    loadLevel();
    struct Case {
        Vec3 start, speed;
        const char* why;
    };
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 2}, "a saw blade about z"},
                          Case{{0, 45, 0}, {0, 1, 0}, "a turntable about y"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* o = engine->createObject("turner");
        o->transform().setEulerAngles(c.start);
        auto* body = o->addBehaviour<sm::RigidBody>();
        body->setKinematic(true);
        auto* a = o->addBehaviour<PhysicAngle>();
        a->x_speed = c.speed.x, a->y_speed = c.speed.y, a->z_speed = c.speed.z;
        // Every step from the first frame on turns it, the step of that frame included.
        const uint64_t first = sm::Time::physicsStepCount();
        frames(31);
        const float steps = static_cast<float>(sm::Time::physicsStepCount() - first);
        const Quat expected = sm::quatFromEuler(c.start + c.speed * steps);
        EXPECT_GT(std::abs(glm::dot(o->transform().rotation(), expected)), 1 - 1e-5f);
        sm::destroy(o);
    }
}

} // namespace
} // namespace game::test
