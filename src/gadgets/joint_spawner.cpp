/*
 * Places a copy of the marker template at the connection point, turned like the main camera, or
 * unturned when there is none, and fills in its fields.
 */
#include "gadgets/joint_spawner.h"

#include "gadgets/joint_sprite.h"
#include "platform/render/camera.h"
#include "vehicle/check_car_collision.h"

namespace game {

void JointSpawner::onFirstFrame() {
    if (!spritePrefab) return;
    const Camera* cam = Camera::main();
    const Quat facing = cam ? cam->transform().rotation() : Quat{1, 0, 0, 0};
    SceneObject* marker = instantiate(*spritePrefab, transform().position(), facing);
    JointSprite* sprite = marker ? marker->getBehaviour<JointSprite>() : nullptr;
    if (!sprite) return;
    sprite->type = type;
    sprite->ragdoll = ragdoll;
    // Needed, as a marker without a target destroys itself on its tick.
    sprite->myTarget = &object();
    sprite->collisionListener = object().getBehaviour<CheckCarCollision>();
}

} // namespace game
