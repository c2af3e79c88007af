/*
 * Turns the fist's contacts into effects. Ground or a "boxy" object struck during a punch pushes
 * the glove's body in a level, or makes the side's car jump in a duel; a "box" is crashed on
 * touch. The Glove found on the first frame supplies the punch state, the side and the car.
 */
#include "gadgets/glove_collider.h"

#include "audio/sound_manager.h"
#include "boot/level_manager.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "vehicle/vehicle.h"
#include "world/box.h"

namespace game {

// Expects the Glove on the grandparent. Without it ground contacts are ignored, while boxes still
// crash.
void GloveCollider::onFirstFrame() {
    Transform* hand = transform().parent();
    Transform* root = hand ? hand->parent() : nullptr;
    scr = root ? root->object().getBehaviour<Glove>() : nullptr;
    if (!scr) log::warn(object().name() + ": GloveCollider finds no Glove two levels up");
}

void GloveCollider::onTriggerEnter(Collider& other) {
    SceneObject& o = other.object();
    if (o.compareTag("ground") || o.compareTag("boxy")) {
        if (!scr || !scr->activated || done) return;
        // One contact counts per half second, longer than a default punch, so a fist touching
        // several colliders acts once.
        done = true;
        invoke("Undone", 0.5, &GloveCollider::Undone);
        const bool player = scr->playerSide();
        if (player) SoundManager::Punch();
        if (vfx) instantiate(*vfx, transform().position(), glm::quat(glm::radians(Vec3(270, 0, 0))));
        if (!LevelManager::PVP) {
            // The push acts on the glove's own body, which drags the vehicle through its joint.
            SceneObject& root = scr->object();
            CAMERA_OBJECT* level = CAMERA_OBJECT::current();
            // Outside a running level the push keeps its plain strength.
            const float k = level ? level->gloveForceK : 1.0f;
            if (auto* rb = root.getBehaviour<RigidBody>()) rb->addForce(root.transform().right() * (-12000.0f * k), ForceMode::Impulse);
            return;
        }
        if (scr->previous) scr->previous->Blink();
        PvpCar* car = scr->car();
        if (!car) return;
        car->Jump();
        // Only the player's punches above 3 are remembered, and only from levelPVP 2 on.
        if (player && car->currentBonus > 3 && prefs().getInt("levelPVP") >= 2) SavePunch(car->currentBonus);
    } else if (o.compareTag("box")) {
        if (auto* box = o.getBehaviour<Box>()) box->CRASH();
    }
}

void GloveCollider::Undone() {
    done = false;
}

// Keeps the last ten bonuses, oldest in punch_1. Copying upward from 1 reads each slot before it
// is overwritten; missing slots count as 4, so the first save leaves nine fours and the new bonus.
void GloveCollider::SavePunch(float bonus) {
    for (int i = 1; i < 10; ++i)
        prefs().setFloat("punch_" + std::to_string(i), prefs().getFloat("punch_" + std::to_string(i + 1), 4.0f));
    prefs().setFloat("punch_10", bonus);
}

} // namespace game
