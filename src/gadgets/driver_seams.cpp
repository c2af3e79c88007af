/*
 * Puts the driver back under the vehicle's pod after a restart and fills the function slots
 * through which vehicle and level code reach the driver. The slots take a plain SceneObject, and
 * the helpers here look up its RagdollController on each call, so the callers need not know that
 * type. The restore reads the places and the case id from CAMERA_OBJECT's statics, so these must
 * be filled before it runs.
 */
#include "gadgets/driver_seams.h"

#include "gadgets/ragdoll_controller.h"
#include "level/camera_object.h"
#include "level/level_seams.h"
#include "platform/render/canvas.h"
#include "vehicle/drag_controller.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "vehicle/vehicle_seams.h"

namespace game {

namespace {

RagdollController* driverOf(SceneObject& driver) {
    return driver.getBehaviour<RagdollController>();
}

// An object without a RagdollController is skipped silently, so callers may pass any driver
// object.
void withDriver(SceneObject& driver, void (RagdollController::*op)()) {
    if (RagdollController* rc = driverOf(driver)) (rc->*op)();
}

} // namespace

void restoreDriver() {
    Vehicle* vehicle = Vehicle::current();
    UI_Controller* bar = UI_Controller::current();
    if (!vehicle || !vehicle->pod || !bar) return;
    // The saved skin is an index into the bar's ragdoll prefabs; an index out of range or an empty
    // slot leaves the vehicle without a restored driver.
    const int skin = prefs().getInt("skin_item_current");
    if (skin < 0 || skin >= static_cast<int>(bar->ragdolls.size()) ||
        !bar->ragdolls[static_cast<size_t>(skin)])
        return;
    // The saved places are world points of the panel as it stood at the start press; the panel of the
    // new scene is laid out only after this frame's late ticks, so lay it out now.
    if (Transform* panel = vehicle->transform().parent())
        if (Canvas* canvas = panel->object().getBehaviourInParent<Canvas>()) canvas->updateLayout();

    SceneObject* driver = instantiate(*bar->ragdolls[static_cast<size_t>(skin)], &vehicle->pod->transform());
    RagdollController* rc = driverOf(*driver);
    driver->transform().setPosition(CAMERA_OBJECT::saveRagdollPosition);
    if (rc) {
        if (rc->handFixer) rc->handFixer->transform().setPosition(CAMERA_OBJECT::saveHandFixerPosition);
        if (rc->legFixer) rc->legFixer->transform().setPosition(CAMERA_OBJECT::saveLegFixerPosition);
        rc->loadPosition = true;
    }
    // Also written when there is no controller: the fixer references then become null instead of
    // keeping those of an earlier driver.
    vehicle->ragdollToDeleteOnSave = driver;
    vehicle->handFixerToDeleteOnSave = rc ? rc->handFixer : nullptr;
    vehicle->legFixerToDeleteOnSave = rc ? rc->legFixer : nullptr;
    ToolScript* tool = driver->getBehaviour<ToolScript>();
    // The driver and both its fixers get the same case id. The tool may be null here, and the
    // drags then get a null myTool.
    if (tool) tool->my_case_id = CAMERA_OBJECT::saveRagdollID;
    if (rc) {
        for (const Ref<SceneObject>& fixer : {rc->handFixer, rc->legFixer}) {
            if (!fixer) continue;
            if (DragController* drag = fixer->getBehaviour<DragController>()) {
                drag->my_case_id = CAMERA_OBJECT::saveRagdollID;
                drag->myTool = tool;
            }
        }
        // Comes last, when the driver and its fixers already stand at their saved places.
        rc->SetFixers();
    }
}

void installDriverSeams() {
    // An empty optional means the object has no RagdollController; a driver that merely lacks a
    // part gives a filled struct with a null reference.
    VehicleSeams::ragdollParts = [](SceneObject& driver) -> std::optional<RagdollParts> {
        RagdollController* rc = driverOf(driver);
        if (!rc) return std::nullopt;
        RagdollParts p;
        p.myCollider = rc->myCollider;
        p.handFixer = rc->handFixer;
        p.legFixer = rc->legFixer;
        p.leftArm = rc->leftArm;
        p.rightArm = rc->rightArm;
        p.leftFoot = rc->leftFoot;
        p.rightFoot = rc->rightFoot;
        return p;
    };
    VehicleSeams::ragdollActivate = [](SceneObject& d) { withDriver(d, &RagdollController::Activate); };
    VehicleSeams::SetFixers = [](SceneObject& d) { withDriver(d, &RagdollController::SetFixers); };
    VehicleSeams::RemoveFixers = [](SceneObject& d) { withDriver(d, &RagdollController::RemoveFixers); };
    VehicleSeams::DestroyFixers = [](SceneObject& d) { withDriver(d, &RagdollController::DestroyFixers); };
    LevelSeams::restoreDriver = restoreDriver;
}

} // namespace game
