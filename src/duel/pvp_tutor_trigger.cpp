/*
 * Holds both duel cars as the player's glove nears the trigger, then lets a tap release them. The
 * trigger polls every frame and shares its state through static flags: it raises TUTOR_ACTIVE and
 * TIME_STOPPED and consumes TAP_COMPLETED. The hint it spawns runs by itself, looping a finger
 * swing made of many delayed one-step routines.
 */
#include "duel/pvp_tutor_trigger.h"

#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "level/camera_object.h"
#include "vehicle/vehicle.h"

namespace game {

void PvpTutorTrigger::onFirstFrame() {
    if (transform().position().z > 5) {
        destroy(this);
        return;
    }
    TUTOR_ACTIVE = true;
}

void PvpTutorTrigger::frameTick() {
    PvpCar* player = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
    if (!player || !player->initSuccess) return;
    // r falls from 1 at three units before the trigger to 0 at it; at 1.5 units it is 0.5, so a
    // maxSpeed of 0.2 gives speed 0.1.
    const float r = (transform().position().x - player->glovePosLive) / 3;
    if (!(r < 1)) return;
    // Handled before the slowing below, so the frame that takes the tap leaves the speeds alone.
    if (TAP_COMPLETED) {
        TIME_STOPPED = false;
        TAP_COMPLETED = false;
        destroy(this);
        return;
    }
    if (!TIME_STOPPED) {
        TIME_STOPPED = true;
        CAMERA_OBJECT* level = CAMERA_OBJECT::current();
        if (level && level->pvpHint)
            instantiate(*level->pvpHint, level->game_UI_canvas ? &level->game_UI_canvas->transform() : nullptr);
    }
    // Both cars creep to a stop with the glove over the trigger.
    PvpCarFixer* mine = player->myFixer.get();
    if (!mine) return;
    mine->speed = r * mine->maxSpeed;
    mine->speedBoost = r * mine->speedBoost;
    PvpCar* enemy = Enemy::me ? Enemy::me->getBehaviour<PvpCar>() : nullptr;
    if (enemy && enemy->myFixer) {
        enemy->myFixer->speed = r * mine->maxSpeed;
        enemy->myFixer->speedBoost = r * mine->speedBoost;
    }
}

void PvpHint::onFirstFrame() {
    me = &object();
    for (int i = 0; i < 50; ++i) startRoutine(FadeInBG(i));
    RunAnimation();
}

// By default the finger turns from -60 to 30 in 25 steps of 3.6 degrees, then back in 75 steps of
// 1.2. The divisors are fixed, so other step counts change the sweep. Resetting currentAngle keeps
// rounding errors from building up between loops.
void PvpHint::RunAnimation() {
    currentAngle = startAngle;
    for (int i = 0; i < tapSteps; ++i) startRoutine(Tap(i, toRotate / 25, 0));
    for (int j = 0; j < recoilSteps; ++j) startRoutine(Recoil(j, toRotate / 75, 0.25f));
    invoke("RunAnimation", 1.0, &PvpHint::RunAnimation);
}

Routine PvpHint::FadeInBG(int i) {
    co_await seconds(i * 0.01);
    if (bg) bg->color = Color{0, 0, 0, static_cast<float>(i) / 100};
}

void PvpHint::turnFinger() {
    if (finger) finger->transform().setLocalEulerAngles(Vec3(0, 0, currentAngle));
}

Routine PvpHint::Tap(int i, float step, float delay) {
    co_await seconds(i * 0.01 + delay);
    currentAngle += step;
    turnFinger();
    if (i == tapSteps - 1)
        for (const Ref<ParticleSystem>& p : particles)
            if (p) p->play();
}

Routine PvpHint::Recoil(int i, float step, float delay) {
    co_await seconds(i * 0.01 + delay);
    currentAngle -= step;
    turnFinger();
}

} // namespace game
