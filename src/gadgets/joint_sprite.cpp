/*
 * Each tick moves the marker to its connection point, compares the sensor's contact with the
 * stored attached flag, and on a change calls Attach or Detach, which write the touched collider
 * into the driver's controller or clear it. The scale pop runs as timed routines beside the tick.
 * Vehicle::STATUS decides the rest: "draw" allows detaching and showing, "play" removes both
 * marker and point.
 */
#include "gadgets/joint_sprite.h"

#include "gadgets/ragdoll_controller.h"
#include "level/camera_object.h"
#include "platform/render/sprite_renderer.h"
#include "vehicle/check_car_collision.h"
#include "vehicle/vehicle.h"

namespace game {

namespace {

bool isOpen(const Ref<SceneObject>& panel) {
    return panel && panel->activeInHierarchy();
}

// The menus that cover the drawing screen.
bool menuOpen() {
    const CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    return level && (isOpen(level->shop_canvas) || isOpen(level->workshop_canvas) ||
                     isOpen(level->PVP_UI_canvas) || isOpen(level->spinCanvas));
}

} // namespace

SpriteRenderer* JointSprite::picture() const {
    return object().getBehaviourInChildren<SpriteRenderer>(true);
}

void JointSprite::frameTick() {
    if (!myTarget) {
        destroy(&object());
        return;
    }
    const Vec3 target = myTarget->transform().position();
    // With the vehicle at z 0 the marker sits at -0.03; without a vehicle it takes the point's own
    // z.
    const float z = Vehicle::me ? Vehicle::me->transform().position().z - 0.03f : target.z;
    transform().setPosition(Vec3{target.x, target.y, z});
    const bool touching = collisionListener && collisionListener->active;
    if (touching) {
        if (!attached) {
            attached = true;
            Attach();
        }
    } else if (attached && Vehicle::STATUS == "draw") {
        // Detaching waits for the draw state, so a contact lost in another state leaves the
        // driver's connection as it was.
        attached = false;
        Detach();
    }
    // Checked after the contact, so a touch first seen on this tick still reaches the driver
    // before the marker goes.
    if (Vehicle::STATUS == "play") {
        destroy(myTarget.get());
        destroy(&object());
        return;
    }
    if (SpriteRenderer* r = picture()) {
        const bool show = Vehicle::STATUS == "draw" && !menuOpen();
        if (r->enabled() != show) r->setEnabled(show);
    }
}

void JointSprite::Attach() {
    if (RagdollController* rc = ragdoll.get()) {
        const Ref<Collider> touched = collisionListener ? collisionListener->lastCollider : Ref<Collider>{};
        switch (type) {
        case JointSpawner::Type::body:
            rc->connectBody = touched;
            break;
        case JointSpawner::Type::foot:
            rc->connectFoot = touched;
            break;
        case JointSpawner::Type::arm:
            rc->connectArm = touched;
            break;
        }
    }
    if (SpriteRenderer* r = picture()) r->sprite = attachedSprite;
    // Up by a fifth over 0.1 s, back down over the next 0.1 s.
    const Vec3 step = 0.2f * transform().localScale() / 10.0f;
    // At scale 1 the step is 0.02, so ten additions give 1.2 and ten subtractions return to 1; the
    // fourth subtraction waits 0.03 + 0.1 = 0.13 s.
    for (int i = 0; i < 10; ++i)
        startRoutine(AttachC(i, 0, step));
    for (int i = 0; i < 10; ++i)
        startRoutine(AttachC(i, 0.1f, -step));
}

void JointSprite::Detach() {
    // An empty connection makes the controller's frameTick untie this group's fixed joints.
    if (RagdollController* rc = ragdoll.get()) {
        switch (type) {
        case JointSpawner::Type::body:
            rc->connectBody = nullptr;
            break;
        case JointSpawner::Type::foot:
            rc->connectFoot = nullptr;
            break;
        case JointSpawner::Type::arm:
            rc->connectArm = nullptr;
            break;
        }
    }
    if (SpriteRenderer* r = picture()) r->sprite = defaultSprite;
}

Routine JointSprite::AttachC(int i, float delay, Vec3 step) {
    co_await seconds(i * 0.01 + delay);
    transform().setLocalScale(transform().localScale() + step);
}

} // namespace game
