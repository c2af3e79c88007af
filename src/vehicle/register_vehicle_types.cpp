/*
 * Ties the vehicle behaviour classes to the names content files give in a behaviour's "type" key.
 * The single function hands the pairs to BehaviourTypes, one class and one string per call.
 */
#include "vehicle/register_vehicle_types.h"

#include "vehicle/case_button.h"
#include "vehicle/check_car_collision.h"
#include "vehicle/delete_button.h"
#include "vehicle/drag_controller.h"
#include "vehicle/draw_script.h"
#include "vehicle/draw_tile.h"
#include "vehicle/tool_destroy.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "vehicle/wheel.h"
#include "vehicle/wheel_collision_listener.h"
#include "vehicle/wheel_mesh.h"

namespace game {

// Each string must match the spelling in the content files: changing one here leaves authored
// objects asking for a name that is no longer registered. Run it before loading content that uses
// these types.
void registerVehicleTypes() {
    BehaviourTypes::add<DrawScript>("DrawScript");
    BehaviourTypes::add<DrawTile>("DrawTile");
    BehaviourTypes::add<Vehicle>("Vehicle");
    BehaviourTypes::add<Wheel>("Wheel");
    BehaviourTypes::add<WheelCollisionListener>("WheelCollisionListener");
    BehaviourTypes::add<WheelMesh>("WheelMesh");
    BehaviourTypes::add<UI_Controller>("UI_Controller");
    BehaviourTypes::add<CaseButton>("CaseButton");
    BehaviourTypes::add<ToolScript>("ToolScript");
    BehaviourTypes::add<DragController>("DragController");
    BehaviourTypes::add<DeleteButton>("DeleteButton");
    BehaviourTypes::add<ToolDestroy>("ToolDestroy");
    BehaviourTypes::add<CheckCarCollision>("CheckCarCollision");
}

} // namespace game
