// JointSprite: the joint marker of one connection point. Follows the point just in front of the
// vehicle, switches to its attached picture with a short pop when the point touches a piece of the
// drawn body and tells the driver which piece that is; shown only while drawing with no menu open.
// Removes itself and its point once play starts. The picture is the marker's sprite renderer, on the
// marker itself or on a child (the template may draw it nearer the camera than the driver's limbs).
#pragma once

#include "boot/game.h"
#include "gadgets/joint_spawner.h"
#include "platform/render/sprite.h"
#include "vehicle/check_car_collision.h"

#include <memory>

namespace sm {
class SpriteRenderer;
}

namespace game {

class RagdollController;

class JointSprite final : public Behaviour {
public:
    std::shared_ptr<Sprite> defaultSprite, attachedSprite;
    Ref<SceneObject> myTarget; // the connection point this marker follows
    Ref<RagdollController> ragdoll;
    Ref<CheckCarCollision> collisionListener; // the connection point's contact sensor
    JointSpawner::Type type = JointSpawner::Type::arm;

    static constexpr auto fields = std::tuple{field("defaultSprite", &JointSprite::defaultSprite),
                                              field("attachedSprite", &JointSprite::attachedSprite),
                                              field("myTarget", &JointSprite::myTarget),
                                              field("ragdoll", &JointSprite::ragdoll),
                                              field("collisionListener", &JointSprite::collisionListener),
                                              field("type", &JointSprite::type)};

    void frameTick() override;
    // The point touches a body piece: tell the driver which, show the attached picture and pop.
    void Attach();
    // The point lost its piece: clear the driver's connection and show the default picture.
    void Detach();
    // Whether the marker shows the attached state.
    bool isAttached() const { return attached; }
    // The sprite renderer that shows the marker, or nullptr.
    SpriteRenderer* picture() const;

private:
    bool attached = false;

    // One step of the pop: waits i × 0.01 + delay seconds, then adds `step` to the local scale.
    Routine AttachC(int i, float delay, Vec3 step);
};

} // namespace game
