/*
 * Binds each gadget behaviour class to the text name that content uses for it, then calls for the
 * gadget meshes; it has to run before content naming these types is loaded.
 */
#include "gadgets/register_gadget_types.h"

#include "gadgets/angle.h"
#include "gadgets/collision_listener.h"
#include "gadgets/elasticity_settings.h"
#include "gadgets/firework.h"
#include "gadgets/full_body_ik.h"
#include "gadgets/gadget_meshes.h"
#include "gadgets/joint_spawner.h"
#include "gadgets/joint_sprite.h"
#include "gadgets/physic_angle.h"
#include "gadgets/press_relay.h"
#include "gadgets/propeller.h"
#include "gadgets/ragdoll_controller.h"
#include "gadgets/ragdoll_drag_collider.h"
#include "gadgets/umbrella.h"
#include "vehicle/check_car_collision.h"

namespace game {

void registerGadgetTypes() {
    // Each string repeats its class name, but content depends on the string: a class can be
    // renamed while its string stays, whereas changing a string breaks the content that uses it.
    BehaviourTypes::add<RagdollController>("RagdollController");
    BehaviourTypes::add<ElasticitySettings>("ElasticitySettings");
    BehaviourTypes::add<RagdollDragCollider>("RagdollDragCollider");
    BehaviourTypes::add<FullBodyIK>("FullBodyIK");
    BehaviourTypes::add<PressRelay>("PressRelay");
    BehaviourTypes::add<JointSpawner>("JointSpawner");
    BehaviourTypes::add<JointSprite>("JointSprite");
    BehaviourTypes::add<ANGLE>("ANGLE");
    BehaviourTypes::add<PhysicAngle>("PhysicAngle");
    BehaviourTypes::add<CollisionListener>("CollisionListener");
    BehaviourTypes::add<Firework>("Firework");
    BehaviourTypes::add<Umbrella>("Umbrella");
    BehaviourTypes::add<Propeller>("Propeller");
    putGadgetMeshes();
}

} // namespace game
