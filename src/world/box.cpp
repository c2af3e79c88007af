#include "world/box.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigid_body.h"
#include "vehicle/vehicle.h"

namespace game {

void Box::onFirstFrame() {
    // The crate waits where it was put until the drive starts, however long the drawing took: a
    // crate settling on the road the while would meet the car a hair differently on every try.
    if (auto* rb = object().getBehaviour<RigidBody>()) {
        rb->setMass(50);
        waiting = !rb->isKinematic();
        if (waiting) rb->setKinematic(true);
    }
}

void Box::physicsTick() {
    if (!waiting || Vehicle::STATUS != "play") return;
    waiting = false;
    if (auto* rb = object().getBehaviour<RigidBody>()) rb->setKinematic(false);
}

void Box::onCollisionEnter(const Collision& collision) {
    // The other object is the one that carries the other side's rigid body: the vehicle's root for
    // its drawn pieces, a gadget's own root once it is jointed on.
    const SceneObject* other = collision.body ? &collision.body->object() : collision.object;
    if (!other) return;
    const std::string& tag = other->tag();
    const bool hitter =
        tag == "vehicle" || tag == "firework" || tag == "umbrella" || tag == "propeller" || tag == "glove";
    if (hitter && Vehicle::float_speed > 0.18f) CRASH();
}

void Box::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("wheel") || !(Vehicle::float_speed > 0.18f)) return;
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (scr && scr->wheelsCrashBoxes) CRASH();
}

void Box::CRASH() {
    if (collided) return;
    collided = true;
    const Vec3 position = transform().position();
    if (position.z < 5) {
        VibroManager::Slight();
        SoundManager::Box();
    }
    if (broken_box) {
        SceneObject* burst = instantiate(*broken_box, position, transform().rotation());
        const std::vector<Transform*> pieces = burst->transform().children();
        for (Transform* piece : pieces) {
            auto* rb = piece->object().getBehaviour<RigidBody>();
            if (!rb) continue;
            rb->addExplosionForce(Vehicle::float_speed * 500 + 250, position, 5, 0, ForceMode::Force);
            const float r1 = levelRandom().range(0.0f, 1.0f), r2 = levelRandom().range(0.0f, 1.0f),
                        r3 = levelRandom().range(0.0f, 1.0f);
            rb->setAngularVelocity(Vec3(100 * r1, 100 * r2, 100 * r3));
        }
    }
    destroy(&object());
}

} // namespace game
