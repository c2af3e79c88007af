// The ragdoll driver: the skins as content, posing by the handles, play start (the pose frozen into
// the drives, the touching limbs tied to the car), limbs coming loose, the duel hand-over and the
// restart that rebuilds the driver in its saved pose.
#include "driver_fixture.h"

#include "gadgets/elasticity_settings.h"
#include "gadgets/joint_spawner.h"
#include "platform/physics/collider.h"
#include "vehicle/check_car_collision.h"

#include <algorithm>
#include <cmath>

namespace game::test {
namespace {

std::vector<SceneObject*> bones(const RagdollController& rc) {
    return {rc.head.get(),      rc.hips.get(),      rc.chest.get(),     rc.leftHand.get(),
            rc.leftElbow.get(), rc.leftArm.get(),   rc.rightHand.get(), rc.rightElbow.get(),
            rc.rightArm.get(),  rc.leftLeg.get(),   rc.leftKnee.get(),  rc.leftFoot.get(),
            rc.rightLeg.get(),  rc.rightKnee.get(), rc.rightFoot.get()};
}

// The live fixed joint of a bone (one destroyed this frame does not count).
FixedJoint* tieOf(const Ref<SceneObject>& bone) {
    if (!bone) return nullptr;
    for (FixedJoint* j : bone->getBehaviours<FixedJoint>())
        if (!j->isPendingDestroy()) return j;
    return nullptr;
}

float springOf(const Ref<SceneObject>& bone) {
    auto* j = bone ? bone->getBehaviour<ConfigurableJoint>() : nullptr;
    return j ? j->angularXDrive().positionSpring : -1;
}

struct DriverPlay : DriverTest {
    // The body piece nearest to a world point.
    SceneObject* pieceNear(Vec3 world) {
        SceneObject* best = nullptr;
        float bestD = 1e30f;
        for (Transform* t : vehicle()->body->transform().children()) {
            if (t->object().isPendingDestroy()) continue;
            const float d = glm::length(t->position() - world);
            if (d < bestD) bestD = d, best = &t->object();
        }
        return best;
    }
    Collider* colliderNear(const Ref<SceneObject>& bone) {
        SceneObject* p = pieceNear(bone->transform().position());
        return p ? p->getBehaviour<Collider>() : nullptr;
    }
    // A point in the bone's (hips') frame: how a limb sits on the body, whatever the body does.
    Vec3 inHips(const RagdollController& rc, const Ref<SceneObject>& o) {
        return rc.hips->transform().inverseTransformPoint(o->transform().position());
    }
};

// Each skin is a whole driver: fifteen jointed bones, two handles, three connection points, markers,
// and it fits on a toy car drawn in the drawing area.
TEST_F(DriverPlay, EverySkinIsACompleteDriver) {
    loadLevel();
    size_t poseCount = 0;
    for (int skin = 0; skin < 9; ++skin) {
        SCOPED_TRACE("skin " + std::to_string(skin));
        store.setInt("skin_item_current", skin);
        RagdollController* rc = dropDriver(0, 0);
        ASSERT_TRUE(rc);
        frames(2);
        SceneObject& root = rc->object();
        EXPECT_EQ(root.name(), "ragdoll_" + std::to_string(skin));
        EXPECT_TRUE(root.compareTag("ragdoll"));
        EXPECT_TRUE(root.getBehaviour<ToolScript>());
        EXPECT_TRUE(root.getBehaviour<ElasticitySettings>());
        ASSERT_TRUE(root.getBehaviour<FullBodyIK>());
        EXPECT_EQ(root.getBehaviour<FullBodyIK>()->limbs.size(), 4u);

        // Bones: each its own kinematic body; the limbs jointed to the bone above, turning across x.
        const std::vector<SceneObject*> b = bones(*rc);
        for (SceneObject* bone : b) {
            ASSERT_TRUE(bone);
            SCOPED_TRACE(bone->name());
            auto* body = bone->getBehaviour<RigidBody>();
            ASSERT_TRUE(body);
            EXPECT_TRUE(body->isKinematic());
            EXPECT_FALSE(bone->compareTag("body"))
                << "the contact sensors must not take the driver for the car";
        }
        for (size_t i = 3; i < b.size(); ++i) {
            SCOPED_TRACE(b[i]->name());
            auto* j = b[i]->getBehaviour<ConfigurableJoint>();
            ASSERT_TRUE(j);
            ASSERT_TRUE(j->connectedBody());
            EXPECT_EQ(&j->connectedBody()->object(), &b[i]->transform().parent()->object());
            EXPECT_EQ(j->axis(), Vec3(1, 0, 0));
            EXPECT_FALSE(j->autoConfigureConnectedAnchor()) << "turned off on the first frame";
        }
        EXPECT_TRUE(rc->head->getBehaviour<FixedJoint>()) << "the head stays on the chest";

        // Handles: under the pod once dropped, each with its kind and the driver's record.
        for (auto [fixer, kind] : {std::pair{rc->handFixer.get(), DragController::Type::hand},
                                   std::pair{rc->legFixer.get(), DragController::Type::leg}}) {
            ASSERT_TRUE(fixer);
            EXPECT_EQ(fixer->transform().parent(), &vehicle()->pod->transform());
            EXPECT_TRUE(fixer->compareTag("Untagged")) << "the vehicle treats other tags as gadgets";
            auto* drag = fixer->getBehaviour<DragController>();
            ASSERT_TRUE(drag);
            EXPECT_EQ(drag->myType, kind);
            EXPECT_EQ(drag->myTool.get(), root.getBehaviour<ToolScript>());
        }

        // Connection points: one of each kind, each with its marker.
        std::vector<int> kinds;
        for (JointSpawner* s : root.getBehavioursInChildren<JointSpawner>()) {
            kinds.push_back(static_cast<int>(s->type));
            EXPECT_EQ(s->ragdoll.get(), rc);
            EXPECT_TRUE(s->object().getBehaviour<CheckCarCollision>());
        }
        std::sort(kinds.begin(), kinds.end());
        EXPECT_EQ(kinds, (std::vector<int>{0, 1, 2}));
        int markers = 0;
        for (SceneObject* r : engine->roots())
            if (auto* m = r->getBehaviour<JointSprite>();
                m && !r->isPendingDestroy() && m->ragdoll.get() == rc)
                ++markers;
        EXPECT_EQ(markers, 3);

        // Size, in drawing units: about a third of the area's height, all of it inside the area.
        float top = -1e9f, bottom = 1e9f, front = -1e9f, back = 1e9f;
        for (SceneObject* bone : b) {
            const Vec2 p = drawingPoint(*bone);
            top = std::max(top, p.y), bottom = std::min(bottom, p.y);
            front = std::max(front, p.x), back = std::min(back, p.x);
        }
        EXPECT_GT(top - bottom, 70);
        EXPECT_LT(top - bottom, 170);
        EXPECT_LT(front - back, 120);

        // The same hierarchy in every skin, so a saved pose fits whichever skin is worn.
        if (skin == 0) poseCount = rc->poseObjects().size();
        EXPECT_EQ(rc->poseObjects().size(), poseCount);
        vehicle()->Clear();
        frames(2);
    }
}

// Dragging a handle poses the limbs: hands and feet reach a point within reach, elbows bend down and
// knees up, bones keep their lengths; beyond reach the limb stretches toward the point and the handle
// drifts back to it.
TEST_F(DriverPlay, HandlesPoseTheLimbs) {
    loadLevel();
    RagdollController* rc = dropDriver(0, 0);
    ASSERT_TRUE(rc);
    frames(2);
    auto length = [](const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
        return glm::length(a->transform().position() - b->transform().position());
    };
    const float upperArm = length(rc->leftHand, rc->leftElbow), thigh = length(rc->leftLeg, rc->leftKnee);
    struct Case {
        bool hand;
        Vec2 to; // drawing units
        bool reachable;
        const char* why;
    };
    for (const Case& c : {Case{true, {30, 10}, true, "hands forward and down"},
                          Case{true, {10, 60}, true, "hands up near the head"},
                          Case{true, {-25, 15}, true, "hands behind the back"},
                          Case{false, {45, -30}, true, "feet stretched forward"},
                          Case{false, {5, -55}, true, "feet tucked under"},
                          Case{true, {150, 40}, false, "far ahead: the arms stretch toward it"},
                          Case{false, {-120, -120}, false, "far behind: the legs stretch toward it"}}) {
        SCOPED_TRACE(c.why);
        SceneObject* fixer = c.hand ? rc->handFixer.get() : rc->legFixer.get();
        const Ref<SceneObject>& left = c.hand ? rc->leftArm : rc->leftFoot;
        const Ref<SceneObject>& right = c.hand ? rc->rightArm : rc->rightFoot;
        const Ref<SceneObject>& upper = c.hand ? rc->leftHand : rc->leftLeg;
        const Ref<SceneObject>& middle = c.hand ? rc->leftElbow : rc->leftKnee;
        press(fixer, c.to.x, c.to.y);
        moveTo(c.to.x, c.to.y);
        const Vec2 reached = (drawingPoint(*left) + drawingPoint(*right)) * 0.5f;
        const Vec2 root = drawingPoint(*upper), joint = drawingPoint(*middle);
        if (c.reachable) {
            EXPECT_NEAR(reached.x, c.to.x, 0.5f);
            EXPECT_NEAR(reached.y, c.to.y, 0.5f);
            // The middle joint lies off the root-to-end line on the side its hint names: elbows
            // down and back, knees up and forward (drawing units: z forward, y up).
            const Vec2 line = glm::normalize(reached - root), off = joint - root;
            const Vec2 across = off - line * glm::dot(off, line);
            const Vec2 hint = c.hand ? Vec2{-1, -1} : Vec2{1, 1};
            EXPECT_GT(glm::dot(across, hint), 0) << "bent toward its hint";
            EXPECT_GT(glm::length(across), 1.0f) << "bent, not straight";
        } else {
            const Vec2 toPoint = glm::normalize(c.to - root), toEnd = glm::normalize(reached - root);
            EXPECT_GT(glm::dot(toPoint, toEnd), 0.999f) << "stretched straight at the point";
        }
        EXPECT_NEAR(length(rc->leftHand, rc->leftElbow), upperArm, 1e-4f);
        EXPECT_NEAR(length(rc->leftLeg, rc->leftKnee), thigh, 1e-4f);
        release(c.to.x, c.to.y);
        frames(40);
        const Vec2 end = (drawingPoint(*left) + drawingPoint(*right)) * 0.5f;
        EXPECT_LT(glm::length(drawingPoint(*fixer) - end), 2.5f) << "the handle rests on the hands or feet";
    }
}

// Grabbing the driver where its body is lifts it with its handles and drops it with the pose it had;
// the handles themselves can be picked where the hands and feet are.
TEST_F(DriverPlay, GrabbingTheBodyCarriesTheWholeDriver) {
    loadLevel();
    RagdollController* rc = dropDriver(0, 0);
    ASSERT_TRUE(rc);
    frames(2);
    realPicker();
    std::vector<Vec3> pose;
    for (const Ref<SceneObject>& o : rc->poseObjects())
        pose.push_back(o->transform().localPosition());

    // The chest, in drawing units: the grab collider covers it.
    const Vec2 chest = drawingPoint(*rc->chest) + Vec2{0, 12};
    feed(sm::InputEvent::Kind::Down, chest.x, chest.y);
    frames(1);
    EXPECT_EQ(rc->handFixer->transform().parent(), &rc->transform()) << "the handles ride along";
    moveTo(chest.x + 60, chest.y - 40);
    feed(sm::InputEvent::Kind::Up, chest.x + 60, chest.y - 40);
    frames(2);
    const Vec2 root = drawingPoint(rc->object());
    EXPECT_NEAR(root.x, 60, 1.0f);
    EXPECT_NEAR(root.y, -40, 1.0f);
    EXPECT_EQ(rc->handFixer->transform().parent(), &vehicle()->pod->transform()) << "pinned again";
    for (size_t i = 1; i < pose.size(); ++i)
        EXPECT_LT(glm::length(rc->poseObjects()[i]->transform().localPosition() - pose[i]), 1e-4f)
            << rc->poseObjects()[i]->name();

    // The hand handle sits on the hands and is picked there.
    const Vec2 hands = drawingPoint(*rc->handFixer);
    feed(sm::InputEvent::Kind::Down, hands.x, hands.y);
    frames(1);
    EXPECT_TRUE(rc->handFixer->getBehaviour<DragController>()->drag);
    feed(sm::InputEvent::Kind::Up, hands.x, hands.y);
    frames(1);
}

// At play start the drives follow which limb groups touch the body: a group that holds on gets the
// holding drive (the duel drive in a duel) when another group holds on too, the loose drive when it
// is the only one; a group that does not touch hangs loose and gets no joint.
TEST_F(DriverPlay, DrivesFollowTheConnections) {
    struct Case {
        bool arm, foot, body, pvp;
        float hands, legs;
        const char* why;
    };
    for (const Case& c : {Case{false, true, false, false, 1, 1, "feet only: loose everywhere"},
                          Case{false, true, true, false, 1, 10, "feet and body: legs hold, arms loose"},
                          Case{false, true, true, true, 1, 100, "the same in a duel: legs hold hard"},
                          Case{true, false, false, false, 1, 1, "arms only: loose everywhere"},
                          Case{true, true, false, false, 10, 10, "arms and feet hold each other"},
                          Case{true, false, true, true, 100, 1, "arms and body in a duel"},
                          Case{true, true, true, false, 10, 10, "all three"},
                          Case{false, false, false, false, 1, 1, "touching nothing"}}) {
        SCOPED_TRACE(c.why);
        resetGameStatics();
        LevelManager::PVP = c.pvp;
        loadLevel();
        stroke(-200, 200, -100);
        // High above the body: the markers never attach, the test names the pieces itself.
        RagdollController* rc = dropDriver(0, 100);
        ASSERT_TRUE(rc);
        frames(2);
        Collider* piece = pieceNear(Vec3{0, -100, 0})
                              ? pieceNear(vehicle()->body->transform().position())->getBehaviour<Collider>()
                              : nullptr;
        ASSERT_TRUE(piece);
        if (c.arm) rc->connectArm = piece;
        if (c.foot) rc->connectFoot = piece;
        if (c.body) rc->connectBody = piece;
        rc->Activate();
        frames(1);

        for (const Ref<SceneObject>* bone :
             {&rc->leftArm, &rc->leftElbow, &rc->leftHand, &rc->rightArm, &rc->rightElbow, &rc->rightHand})
            EXPECT_EQ(springOf(*bone), c.hands) << (*bone)->name();
        for (const Ref<SceneObject>* bone :
             {&rc->leftFoot, &rc->leftKnee, &rc->leftLeg, &rc->rightFoot, &rc->rightKnee, &rc->rightLeg})
            EXPECT_EQ(springOf(*bone), c.legs) << (*bone)->name();
        RigidBody* car = Vehicle::me->getBehaviour<RigidBody>();
        auto tiedToCar = [&](const Ref<SceneObject>& bone) {
            FixedJoint* j = tieOf(bone);
            return j && j->connectedBody() == car;
        };
        EXPECT_EQ(tiedToCar(rc->hips), c.body);
        EXPECT_EQ(tiedToCar(rc->leftArm) && tiedToCar(rc->rightArm), c.arm);
        EXPECT_EQ(tieOf(rc->leftArm) != nullptr || tieOf(rc->rightArm) != nullptr, c.arm);
        EXPECT_EQ(tiedToCar(rc->leftFoot) && tiedToCar(rc->rightFoot), c.foot);
        EXPECT_EQ(tieOf(rc->leftFoot) != nullptr || tieOf(rc->rightFoot) != nullptr, c.foot);
        RigidBody* hips = rc->hips->getBehaviour<RigidBody>();
        const std::array<bool, 3> none{false, false, false};
        if (c.body) {
            EXPECT_EQ(hips->freezePosition(), none) << "tied hips lose their authored constraints";
            EXPECT_EQ(hips->freezeRotation(), none);
        } else {
            EXPECT_EQ(hips->freezePosition(), (std::array<bool, 3>{false, false, true})) << "authored, kept";
            EXPECT_EQ(hips->freezeRotation(), (std::array<bool, 3>{true, true, false}));
        }
        for (SceneObject* bone : bones(*rc))
            EXPECT_FALSE(bone->getBehaviour<RigidBody>()->isKinematic()) << bone->name();
        EXPECT_FALSE(rc->object().getBehaviour<FullBodyIK>()) << "the solver is gone";
        ASSERT_TRUE(tieOf(rc->chest));
        EXPECT_EQ(tieOf(rc->chest)->connectedBody(), rc->hips->getBehaviour<RigidBody>());
        for (SceneObject* r : engine->roots())
            sm::destroy(r);
        frames(1);
    }
}

// Sitting on the car with hips and feet, the driver rides tied to it through the start: the markers
// name the pieces, the vehicle's start hands the driver its activation, the placement parts go.
TEST_F(DriverPlay, SeatedDriverRidesTiedToTheCar) {
    loadLevel();
    RagdollController* rc = seatedDriver();
    ASSERT_TRUE(rc);
    ASSERT_TRUE(rc->connectBody);
    ASSERT_TRUE(rc->connectFoot);
    EXPECT_FALSE(rc->connectArm) << "the hands are in the air";
    const Ref<SceneObject> grab = rc->myCollider, hand = rc->handFixer, leg = rc->legFixer;
    startPlay();
    frames(1);
    ASSERT_EQ(Vehicle::STATUS, "play");
    EXPECT_EQ(rc->transform().parent(), nullptr) << "the driver rides on its own";
    EXPECT_FALSE(rc->object().getBehaviour<RigidBody>());
    EXPECT_FALSE(grab);
    EXPECT_FALSE(hand);
    EXPECT_FALSE(leg);
    EXPECT_FALSE(engine->findBehaviour<JointSprite>()) << "markers leave at play";
    EXPECT_FALSE(engine->findBehaviour<CheckCarCollision>()) << "and take their points along";
    EXPECT_EQ(springOf(rc->leftKnee), 10);
    EXPECT_EQ(springOf(rc->leftElbow), 1);

    // The car falls (there is no road here); hips and feet stay where they sit on it. The shins
    // overlap the body pieces the feet stand in, which pushes the legs aside a little.
    Transform& car = Vehicle::me->transform();
    const Vec3 hips0 = car.inverseTransformPoint(rc->hips->transform().position());
    const Vec3 foot0 = car.inverseTransformPoint(rc->leftFoot->transform().position());
    seconds(1.5);
    EXPECT_LT(car.position().y, -5) << "it did fall";
    EXPECT_LT(glm::length(car.inverseTransformPoint(rc->hips->transform().position()) - hips0), 2.0f);
    EXPECT_LT(glm::length(car.inverseTransformPoint(rc->leftFoot->transform().position()) - foot0), 20.0f);
    for (SceneObject* bone : bones(*rc)) {
        const Vec3 v = bone->getBehaviour<RigidBody>()->velocity();
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << bone->name();
    }
}

// A limb group whose body piece is destroyed comes loose on the next frame; the others stay tied.
TEST_F(DriverPlay, LimbComesLooseWhenItsPieceGoes) {
    struct Case {
        bool cutFeet;
        const char* why;
    };
    for (const Case& c : {Case{true, "the piece under the feet"}, Case{false, "the piece under the hips"}}) {
        SCOPED_TRACE(c.why);
        resetGameStatics();
        loadLevel();
        RagdollController* rc = seatedDriver();
        ASSERT_TRUE(rc);
        // Pieces of their own, so cutting one leaves the other.
        SceneObject* underHips = pieceNear(rc->hips->transform().position());
        SceneObject* underFeet = pieceNear(rc->leftFoot->transform().position());
        ASSERT_NE(underHips, underFeet);
        rc->connectBody = underHips->getBehaviour<Collider>();
        rc->connectFoot = underFeet->getBehaviour<Collider>();
        startPlay();
        ASSERT_TRUE(tieOf(rc->hips));
        ASSERT_TRUE(tieOf(rc->leftFoot));

        sm::destroy(c.cutFeet ? underFeet : underHips);
        frames(1); // the piece is gone at the end of this frame
        EXPECT_TRUE(tieOf(c.cutFeet ? rc->leftFoot : rc->hips)) << "not before the next frame";
        frames(1);
        EXPECT_EQ(tieOf(rc->leftFoot) == nullptr, c.cutFeet);
        EXPECT_EQ(tieOf(rc->rightFoot) == nullptr, c.cutFeet);
        EXPECT_EQ(tieOf(rc->hips) == nullptr, !c.cutFeet);
        for (SceneObject* r : engine->roots())
            sm::destroy(r);
        frames(1);
    }
}

// The pose built with the handles becomes the drives' target while the joints keep the rest pose as
// their frame of reference: the saved pose is the built one, and limbs knocked out of it swing back
// to it (weightless limbs here, so that only the drives pull them).
TEST_F(DriverPlay, BuiltPoseIsFrozenIntoTheDrives) {
    loadLevel();
    stroke(-200, 200, -100);
    RagdollController* rc = dropDriver(0, 60);
    ASSERT_TRUE(rc);
    frames(2);
    const std::vector<Ref<SceneObject>> limbs{rc->leftElbow, rc->leftArm, rc->leftKnee, rc->leftFoot};
    std::vector<Vec3> rest;
    for (const Ref<SceneObject>& o : limbs)
        rest.push_back(inHips(*rc, o));
    // Arms up high, feet tucked under.
    dragFixer(rc->handFixer.get(), 20, 130);
    dragFixer(rc->legFixer.get(), 5, 15);
    frames(40);
    std::vector<Vec3> built;
    for (const Ref<SceneObject>& o : limbs)
        built.push_back(inHips(*rc, o));
    for (size_t i = 0; i < built.size(); ++i)
        ASSERT_GT(glm::length(built[i] - rest[i]), 0.1f) << "posed away from rest";
    std::vector<Vec3> localPose;
    std::vector<Quat> localTurn;
    for (const Ref<SceneObject>& o : rc->poseObjects()) {
        localPose.push_back(o->transform().localPosition());
        localTurn.push_back(o->transform().localRotation());
    }

    // The hips held to the (kinematic) car; the limbs hang from their drives alone.
    rc->connectBody = pieceNear(rc->hips->transform().position())->getBehaviour<Collider>();
    rc->Activate();
    ASSERT_EQ(CAMERA_OBJECT::posBuff.size(), localPose.size());
    for (size_t i = 1; i < localPose.size(); ++i) {
        SCOPED_TRACE(rc->poseObjects()[i]->name());
        EXPECT_LT(glm::length(CAMERA_OBJECT::posBuff[i] - localPose[i]), 1e-5f);
        EXPECT_GT(std::abs(glm::dot(CAMERA_OBJECT::rotBuff[i], localTurn[i])), 1 - 1e-6f);
        EXPECT_LT(glm::length(rc->poseObjects()[i]->transform().localPosition() - localPose[i]), 1e-5f)
            << "left in the built pose";
    }
    for (SceneObject* bone : bones(*rc))
        if (bone != rc->hips.get() && bone != rc->chest.get() && bone != rc->head.get())
            bone->getBehaviour<RigidBody>()->setUseGravity(false);
    for (auto* j : rc->object().getBehavioursInChildren<ConfigurableJoint>()) {
        JointDrive d = j->angularXDrive();
        d.positionDamper = 0.02f; // settles instead of swinging for ever
        j->setAngularXDrive(d);
    }
    frames(2);
    for (const Ref<SceneObject>& o : {rc->leftHand, rc->leftLeg})
        o->transform().setLocalRotation(o->transform().localRotation() *
                                        glm::angleAxis(glm::radians(40.0f), Vec3(1, 0, 0)));
    frames(1);
    EXPECT_GT(glm::length(inHips(*rc, rc->leftArm) - built[1]), 0.1f) << "knocked out of the pose";
    seconds(4);
    const char* names[] = {"elbow", "wrist", "knee", "ankle"};
    for (size_t k = 0; k < limbs.size(); ++k) {
        SCOPED_TRACE(names[k]);
        EXPECT_LT(glm::length(inHips(*rc, limbs[k]) - built[k]), 0.03f) << "back in the built pose";
    }
}

// The duel moves the joints the driver already has over to the duel car: none is added, no drive
// changes.
TEST_F(DriverPlay, DuelMovesTheExistingJoints) {
    loadLevel();
    RagdollController* rc = seatedDriver();
    ASSERT_TRUE(rc);
    startPlay();
    ASSERT_TRUE(tieOf(rc->hips));
    ASSERT_FALSE(tieOf(rc->leftArm));
    SceneObject* duelCar = engine->createObject("duel car");
    auto* duelBody = duelCar->addBehaviour<RigidBody>();
    duelBody->setKinematic(true);
    const float knee = springOf(rc->leftKnee);
    rc->AttachPVP(duelBody);
    for (const Ref<SceneObject>* bone : {&rc->hips, &rc->leftFoot, &rc->rightFoot}) {
        ASSERT_TRUE(tieOf(*bone)) << (*bone)->name();
        EXPECT_EQ(tieOf(*bone)->connectedBody(), duelBody) << (*bone)->name();
        EXPECT_EQ((*bone)->getBehaviours<FixedJoint>().size(), 1u);
    }
    EXPECT_FALSE(tieOf(rc->leftArm)) << "no joint is added";
    EXPECT_FALSE(tieOf(rc->rightArm));
    EXPECT_EQ(springOf(rc->leftKnee), knee);
}

// A restart rebuilds the driver of the current skin where the old one stood, with the body pose saved
// at the start press, its handles pinned to the pod again; nothing of it moves until a handle does.
TEST_F(DriverPlay, RestartRebuildsTheDriverInItsSavedPose) {
    loadLevel();
    RagdollController* rc = seatedDriver();
    ASSERT_TRUE(rc);
    // By identity, not address: the new driver may be allocated where the old one was.
    const sm::ObjectId before = rc->id();
    dragFixer(rc->handFixer.get(), 45, -25);
    frames(40);
    const Vec3 rootWorld = rc->transform().position();
    std::vector<Vec3> saved;
    for (const Ref<SceneObject>& o : rc->poseObjects())
        saved.push_back(o->transform().localPosition());
    const Vec3 elbowInRoot = rc->transform().inverseTransformPoint(rc->leftElbow->transform().position());
    startPlay();
    ASSERT_EQ(Vehicle::STATUS, "play");
    ASSERT_EQ(CAMERA_OBJECT::posBuff.size(), saved.size());

    // LevelManager.Restart: the flag, then the same scene again.
    CAMERA_OBJECT::restarted = true;
    engine->scenes().load(0);
    frames(3);
    ASSERT_EQ(Vehicle::STATUS, "draw");
    RagdollController* again = driver();
    ASSERT_TRUE(again);
    ASSERT_NE(again->id(), before);
    EXPECT_TRUE(again->loadPosition);
    EXPECT_LT(glm::length(again->transform().position() - rootWorld), 1e-3f) << "where the old one stood";
    ASSERT_EQ(again->poseObjects().size(), saved.size());
    for (size_t i = 1; i < saved.size(); ++i)
        EXPECT_LT(glm::length(again->poseObjects()[i]->transform().localPosition() - saved[i]), 1e-4f)
            << again->poseObjects()[i]->name();
    EXPECT_LT(glm::length(again->transform().inverseTransformPoint(again->leftElbow->transform().position()) -
                          elbowInRoot),
              1e-4f);
    for (const Ref<SceneObject>& f : {again->handFixer, again->legFixer}) {
        ASSERT_TRUE(f);
        EXPECT_EQ(f->transform().parent(), &vehicle()->pod->transform());
        EXPECT_EQ(f->getBehaviour<DragController>()->myTool.get(),
                  again->object().getBehaviour<ToolScript>());
    }
    EXPECT_EQ(vehicle()->ragdollToDeleteOnSave.get(), &again->object());
    // The case the driver came from, as the snapshot recorded it.
    EXPECT_EQ(again->object().getBehaviour<ToolScript>()->my_case_id, CAMERA_OBJECT::saveRagdollID);
    // The handles rest on the hands and feet, so the pose holds.
    frames(30);
    for (size_t i = 1; i < saved.size(); ++i)
        EXPECT_LT(glm::length(again->poseObjects()[i]->transform().localPosition() - saved[i]), 1e-4f)
            << again->poseObjects()[i]->name();
}

// LoadPosition reapplies only a pose saved from the same hierarchy, and never moves the root.
TEST_F(DriverPlay, SavedPoseOfAnotherShapeIsIgnored) {
    loadLevel();
    struct Case {
        int extra; // entries beyond the driver's own
        bool applied;
        const char* why;
    };
    for (const Case& c : {Case{0, true, "one entry per object"}, Case{1, false, "one entry too many"},
                          Case{-1, false, "one entry short"}}) {
        SCOPED_TRACE(c.why);
        RagdollController* probe = dropDriver(0, 0);
        ASSERT_TRUE(probe);
        frames(2);
        const size_t n = probe->poseObjects().size();
        vehicle()->Clear();
        frames(2);
        CAMERA_OBJECT::posBuff.assign(n + c.extra, Vec3{0.5f, 0.25f, 0});
        CAMERA_OBJECT::rotBuff.assign(n + c.extra, Quat{1, 0, 0, 0});
        SceneObject* d = sm::instantiate(*bar()->ragdolls[0], &vehicle()->pod->transform());
        d->transform().setLocalPosition(Vec3{0, 20, 30});
        d->getBehaviour<RagdollController>()->loadPosition = true;
        vehicle()->ragdollToDeleteOnSave = d;
        frames(1);
        RagdollController* rc = d->getBehaviour<RagdollController>();
        EXPECT_EQ(d->transform().localPosition(), Vec3(0, 20, 30)) << "the root stays";
        EXPECT_EQ(rc->chest->transform().localPosition() == Vec3(0.5f, 0.25f, 0), c.applied);
        sm::destroy(d);
        frames(1);
    }
}

} // namespace
} // namespace game::test
