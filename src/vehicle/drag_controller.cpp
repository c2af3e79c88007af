/*
 * Moves a handle in one of two ways, chosen each frame by the drag flag that press and release
 * set. The link to the driver is taken from myTool on the first frame, so myTool must be set
 * before then.
 */
#include "vehicle/drag_controller.h"

#include "gadgets/ragdoll_controller.h"
#include "level/camera_object.h"
#include "vehicle/drawing_area.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"

namespace game {

void DragController::onFirstFrame() {
    if (myTool) rg = myTool->object().getBehaviour<RagdollController>();
}

void DragController::onPress() {
    drag = true;
}

void DragController::onRelease() {
    drag = false;
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level || !level->result_canvas || !myTool) return;
    const Vec3 v = level->result_canvas->transform().inverseTransformPoint(transform().position());
    // The drop is tested in the result canvas's local units; a handle released exactly on a limit
    // still counts as inside.
    if (v.y > 130 || v.y < -210 || v.x < -275 || v.x > 275) {
        myTool->Detached();
        // Takes back the one that CaseButton::onRelease added when the driver was attached.
        if (UI_Controller::Slot* slot = UI_Controller::caseAt(my_case_id)) slot->active_amount -= 1;
    }
}

void DragController::frameTick() {
    if (drag) {
        const Vec2 zy = drawing::pointer();
        transform().setLocalPosition(Vec3{0, zy.y, zy.x});
        return;
    }
    if (!rg) return;
    const Ref<SceneObject>& a = myType == Type::hand ? rg->leftArm : rg->leftFoot;
    const Ref<SceneObject>& b = myType == Type::hand ? rg->rightArm : rg->rightFoot;
    if (!a || !b) return;
    const Vec3 target = (a->transform().position() + b->transform().position()) * 0.5f;
    const Vec3 here = transform().position();
    // Covers a quarter of the remaining gap each frame, so a gap of 1 becomes 0.75, then 0.5625,
    // and rests once within 0.01.
    if (glm::length(target - here) > 0.01f) transform().setPosition(here + (target - here) * 0.25f);
}

} // namespace game
