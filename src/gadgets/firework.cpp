#include "gadgets/firework.h"

#include "boot/level_manager.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/particle_system.h"
#include "vehicle/vehicle.h"

namespace game {

void Firework::frameTick() {
    if ((direction == "left" && Vehicle::fireworks_enabled_left) ||
        (direction == "up" && Vehicle::fireworks_enabled_up) ||
        (direction == "right" && Vehicle::fireworks_enabled_right))
        Activate();
}

void Firework::Activate() {
    if (trigger) return;
    trigger = true;
    activated = true;
    if (vfx) vfx->setActive(true);
    // A duel is short: its fireworks burn for a second only.
    invoke("Off", LevelManager::PVP ? 1.0 : 3.0, &Firework::Off);
}

void Firework::Off() {
    trigger = false;
    activated = false;
    // Every firework of this direction shares the switch; each one's own Off clears it after the same
    // burn time, so they all stop together and the button's one press is spent.
    if (direction == "left")
        Vehicle::fireworks_enabled_left = false;
    else if (direction == "up")
        Vehicle::fireworks_enabled_up = false;
    else if (direction == "right")
        Vehicle::fireworks_enabled_right = false;
    if (!vfx) return;
    for (Transform* child : vfx->transform().children())
        if (auto* particles = child->object().getBehaviour<ParticleSystem>()) particles->stop(true, false);
}

void Firework::physicsTick() {
    if (!activated || !Vehicle::me) return;
    const Transform& car = Vehicle::me->transform();
    Vec3 axis;
    if (direction == "left")
        axis = -car.forward();
    else if (direction == "up")
        axis = car.up();
    else if (direction == "right")
        axis = car.forward();
    else
        return;
    if (auto* rb = Vehicle::me->getBehaviour<RigidBody>()) rb->addForce(axis * force, ForceMode::Force);
}

} // namespace game
