#include "duel/pvp_car.h"

#include "audio/sound_manager.h"
#include "boot/level_manager.h"
#include "duel/count_down.h"
#include "duel/enemy.h"
#include "duel/pvp_car_fixer.h"
#include "duel/pvp_tutor_trigger.h"
#include "gadgets/glove.h"
#include "gadgets/ragdoll_controller.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/text.h"
#include "ui/reaction_script.h"
#include "vehicle/vehicle.h"
#include "world/world_generation.h"

#include <algorithm>
#include <cstdio>

namespace game {

float PvpCar::flipFor(float bonus) {
    if (bonus > 4.49f) return 1080;
    if (bonus > 2.99f) return 720;
    return 360;
}

float PvpCar::enemyAim(float lead, float historyMean) {
    // The lead shifts the aim by at most half a point and the result stops at 5: a mean of 4.8
    // with a lead of 0.5 gives 5, not 5.3.
    return std::min(5.0f, std::clamp(lead, -0.5f, 0.5f) + historyMean);
}

Transform* PvpCar::pivot() const {
    return transform().childCount() > 0 ? &transform().child(0) : nullptr;
}

void PvpCar::placePivot() {
    // A free or stopped body keeps its parts where they are: moving them would drive its shape into
    // the ground.
    if (!carried()) return;
    if (Transform* p = pivot()) p->setLocalPosition(pvpLocalPos + Vec3(0, currentJumpHeight, 0));
}

void PvpCar::Init() {
    m_countdownStarted = true;
    // During the countdown the car may only settle up and down and pitch about its own x axis
    // (position freezes are world axes, rotation ones the car's own).
    if (auto* rb = object().getBehaviour<RigidBody>()) {
        rb->setFreezePosition({true, false, true});
        rb->setFreezeRotation(pitchOnlyFreeze(transform().rotation()));
    }
    if (CountDown::me)
        CountDown::me->Init();
    else
        log::warn("duel scene without a countdown: the duel never starts");
}

void PvpCar::ChangeCarToPVP() {
    initSuccess = true;
    if (auto* rb = object().getBehaviour<RigidBody>()) {
        rb->setFreezePosition({false, false, true});
        rb->setFreezeRotation(pitchOnlyFreeze(transform().rotation()));
    }
    jumpAvailable = true;
    Vehicle::wheels_enabled = true;
    SoundManager::StartEngine();
    if (CAMERA_OBJECT* level = CAMERA_OBJECT::current()) level->game_ever_started = true;

    // The mean wheel position and how far the extreme wheels stand from it along x.
    Vehicle* vehicle = object().getBehaviour<Vehicle>();
    std::vector<SceneObject*> wheels;
    if (vehicle)
        for (const Ref<SceneObject>& w : vehicle->wheel_meshes)
            if (w) wheels.push_back(w.get());
    for (SceneObject* w : wheels)
        wheelsPos += transform().inverseTransformPoint(w->transform().position()) / static_cast<float>(wheels.size());
    const float centreX = transform().transformPoint(wheelsPos).x;
    float lo = 999, hi = -999;
    for (SceneObject* w : wheels) {
        const float x = w->transform().position().x;
        if (x < lo) {
            lo = x;
            backWheelOffset = centreX - x;
        }
        if (x > hi) {
            hi = x;
            frontWheelOffset = centreX - x;
        }
    }
    if (wheels.empty()) log::warn("the duel car has no wheels: its follower finds the road from one point");
    if (!object().getBehaviourInChildren<Glove>(true)) log::warn("the duel car has no gloves: it cannot jump");

    const std::vector<Transform*> children = transform().children();
    CreateFixer();

    // The flip pivot: every part of the car turns and rises about the body's centre of mass.
    SceneObject* flip = engine().createObject("pvp_pivot", &transform());
    const RigidBody* rb = object().getBehaviour<RigidBody>();
    flip->transform().setPosition(rb ? rb->worldCenterOfMass() : transform().position());
    flip->transform().setLocalRotation(Quat(1, 0, 0, 0));
    // The pivot is the car's first child.
    flip->transform().setSiblingIndex(0);
    for (Transform* child : children)
        child->setParent(&flip->transform(), true);

    // The driver rides the flipping body on a kinematic anchor of its own.
    SceneObject* anchor = engine().createObject("ragdoll_anchor", &flip->transform());
    auto* anchorBody = anchor->addBehaviour<RigidBody>();
    anchorBody->setKinematic(true);
    if (vehicle && vehicle->isRagdoll)
        if (auto* driver = vehicle->isRagdoll->getBehaviour<RagdollController>()) driver->AttachPVP(anchorBody);
}

void PvpCar::CreateFixer() {
    if (!pvpFixerPrefab) {
        log::warn(object().name() + ": PvpCar has no road follower template; the car stays where it is");
        return;
    }
    SceneObject* f = instantiate(*pvpFixerPrefab, transform().transformPoint(wheelsPos) + Vec3(0, 0, 2), Quat(1, 0, 0, 0));
    myFixer = f->getBehaviour<PvpCarFixer>();
    if (!myFixer) {
        log::warn(object().name() + ": the road follower template has no PvpCarFixer");
        return;
    }
    // The follower gets its offsets and its car before its Init runs.
    myFixer->backWheelOffset = backWheelOffset;
    myFixer->frontWheelOffset = frontWheelOffset;
    myFixer->myCar = &object();
    myFixer->Init();
    // From now on the follower places the car every physics step.
    if (auto* rb = object().getBehaviour<RigidBody>()) rb->setKinematic(true);
}

void PvpCar::Jump() {
    // A car off the road has no jump left: a flip of a free body's parts would fling it away.
    if (!alive || !carried()) return;
    if (playerSide()) collectedCoins += static_cast<int>(currentBonus * 5);
    log::debug(object().name() + " jumps at x " + std::to_string(transform().position().x) + " with bonus " +
               std::to_string(currentBonus));
    jumpID += 1;
    if (PvpTutorTrigger::TUTOR_ACTIVE) {
        if (myFixer) myFixer->speed = myFixer->maxSpeed;
        PvpTutorTrigger::TUTOR_ACTIVE = false;
    }
    if (firstJump) {
        firstJump = false;
        if (Transform* p = pivot()) pvpLocalPos = p->localPosition();
    }
    if (currentBonus > 0 && reaction) {
        SceneObject* label = instantiate(*reaction);
        if (auto* text = label->getBehaviour<ReactionScript>()) text->ShowText(currentBonus, object());
    }
    jumpInProccess = true;
    const int jumpSteps = jumpStepsFor(currentBonus);
    startRoutine(JumpC(0, false, jumpID, jumpSteps));
    currentJumpAngle = 0;
    // The flip turns forward: backwards when the glove stands behind the follower.
    targetJumpAngle = flipFor(currentBonus);
    if (wheelsPosX > glovePosX) targetJumpAngle = -targetJumpAngle;
    startRoutine(FlipC(0, targetJumpAngle / (2.0f * jumpSteps), jumpSteps));
    for (int i = 0; i < 50; ++i) startRoutine(SpeedPlus(i, currentBonus));
    for (int i = 0; i < 200; ++i) startRoutine(SpeedMinus(i, currentBonus));
}

Routine PvpCar::JumpC(int i, bool calledOutside, int myJumpID, int jumpSteps) {
    const int s = jumpSteps;
    for (;; ++i) {
        co_await nextPhysicsStep();
        if (calledOutside) {
            // Falling off the road: faster every step, until the scene is left.
            alive = false;
            currentJumpHeight -= jumpPower * static_cast<float>(i);
        } else if (i < s) {
            // Rise steps shrink from s to 1 and fall steps grow from 1 to s, so both add up to the
            // same height and the jump ends where it began. With s = 25 the peak is 0.5 * 325 =
            // 162.5.
            currentJumpHeight += jumpPower * static_cast<float>(s - i);
        } else if (i < 2 * s) {
            currentJumpHeight -= jumpPower * static_cast<float>(i + 1 - s);
        } else if (gloveHaveGround || wheelsHaveGround) {
            // Landed; only the latest jump damps the landing.
            if (alive && jumpID == myJumpID) {
                jumpInProccess = false;
                startRoutine(DampC(0, myJumpID));
            }
            // Once bumped, the car moves as a free body and the pivot is left alone.
            if (!bumped) placePivot();
            co_return;
        } else {
            // Nothing under the car at landing: it sinks below the road.
            alive = false;
            currentJumpHeight -= jumpPower * static_cast<float>(i + 1 - s);
        }
        if (!bumped) placePivot();
    }
}

Routine PvpCar::DampC(int i, int /*myJumpID*/) {
    for (;; ++i) {
        // Five steps down and five up, each 0.5 * 5 = 2.5, dip the car by 12.5 and bring it back,
        // leaving no net change in height.
        currentJumpHeight += (i < dampSteps ? -1.0f : 1.0f) * jumpPower * dampPower;
        placePivot();
        co_await nextPhysicsStep();
        if (i >= 2 * dampSteps - 1) co_return;
    }
}

Routine PvpCar::FlipC(int i, float averageStep, int jumpSteps) {
    for (;; ++i) {
        co_await nextPhysicsStep();
        // The turn slows linearly from twice the mean to nothing.
        currentJumpAngle += averageStep * (2.0f - 2.0f * static_cast<float>(i) / static_cast<float>(2 * jumpSteps - 1));
        if (!carried()) co_return;
        if (Transform* p = pivot()) p->setLocalEulerAngles(Vec3(-currentJumpAngle, 0, 0));
        if (i >= 2 * jumpSteps - 1) co_return;
    }
}

Routine PvpCar::SpeedPlus(int i, float power) {
    co_await seconds(i * 0.01);
    if (!myFixer) co_return;
    const float a = power * bonusMultiplier;
    myFixer->speed += a / 250;
    myFixer->speedBoost += a / 50;
    myFixer->maxSpeed += a / 250;
}

Routine PvpCar::SpeedMinus(int i, float power) {
    co_await seconds(i * 0.01 + bonusDelay);
    if (!myFixer) co_return;
    myFixer->speedBoost -= power * bonusMultiplier / 200;
}

void PvpCar::frameTick() {
    // The enemy aims by the player's lead and by the player's recent good punches.
    if (playerSide() || !Vehicle::me || !Enemy::me) return;
    const float lead = (Vehicle::me->transform().position().x - Enemy::me->transform().position().x) / 100;
    const float mean = m_punchMean.get(prefs(), [] {
        float sum = 0;
        for (int k = 1; k <= 10; ++k)
            sum += prefs().getFloat("punch_" + std::to_string(k), 4.0f);
        return sum / 10;
    });
    currentBonus = enemyAim(lead, mean);
}

void PvpCar::waitForWheels() {
    if (m_countdownStarted || m_cannotDrive || Vehicle::me != &object() || Vehicle::STATUS != "play") return;
    const double now = Time::timeAsDouble();
    if (m_playSince < 0) m_playSince = now;
    if (now - m_playSince < startWait) return;
    // Never two wheels on the road: the countdown would wait for ever.
    m_cannotDrive = true;
    char line[128];
    std::snprintf(line, sizeof line, "the duel car has not stood on two wheels in %.1f s after the start: the duel is lost",
                  startWait);
    log::debug(line);
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level) return;
    if (level->losePVP_UI_canvas && !cannotDriveHint.empty())
        if (Transform* hint = level->losePVP_UI_canvas->transform().find("Hint"))
            if (auto* text = hint->object().getBehaviour<Text>()) text->text = cannotDriveHint;
    level->Fail(0);
}

void PvpCar::physicsTick() {
    if (!LevelManager::PVP || m_outOfWorld) return;
    waitForWheels();
    if (!world) world = engine().findBehaviour<WorldGeneration>();
    if (!world || !world->BoundsUsable()) return;
    const RigidBody* rb = object().getBehaviour<RigidBody>();
    const Vec3 at = rb ? rb->worldCenterOfMass() : transform().position();
    const bool inside = at.x >= world->min_x - worldMargin && at.x <= world->max_x + worldMargin &&
                        at.y >= world->min_y - worldMargin && at.y <= world->max_y + worldMargin;
    if (!inside) leaveWorld(at);
}

void PvpCar::leaveWorld(Vec3 at) {
    m_outOfWorld = true;
    alive = false;
    jumpAvailable = false;
    jumpInProccess = false;
    stopAllRoutines();
    // Stopped where it left, so the camera that follows it and the panels in front of the camera
    // stay in view.
    if (auto* rb = object().getBehaviour<RigidBody>()) {
        rb->setVelocity(Vec3(0));
        rb->setAngularVelocity(Vec3(0));
        rb->setKinematic(true);
    }
    char line[128];
    std::snprintf(line, sizeof line, "%s left the world at (%.1f, %.1f) and stops", object().name().c_str(), at.x, at.y);
    log::debug(line);
    if (!playerSide()) return;
    if (CAMERA_OBJECT* level = CAMERA_OBJECT::current()) level->Fail(0);
}

void PvpCar::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("ground") || alive || bumped || m_outOfWorld) return;
    // A fallen car that touches ground is knocked back as a free body.
    bumped = true;
    auto* rb = object().getBehaviour<RigidBody>();
    if (!rb) return;
    rb->setKinematic(false);
    const float v = myFixer ? myFixer->speed : 0;
    rb->setVelocity(Vec3(-20 * v, -20 * v, 0));
    rb->setFreezePosition({false, false, true});
    rb->setFreezeRotation(pitchOnlyFreeze(transform().rotation()));
    rb->resetCenterOfMass();
}

} // namespace game
