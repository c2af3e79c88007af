#include "vehicle/case_button.h"

#include "audio/vibro_manager.h"
#include "boot/internet_checker.h"
#include "gadgets/firework.h"
#include "gadgets/ragdoll_controller.h"
#include "gadgets/glove.h"
#include "level/camera_object.h"
#include "platform/physics/collider.h"
#include "vehicle/drag_controller.h"
#include "vehicle/draw_script.h"
#include "vehicle/drawing_area.h"
#include "vehicle/tool_script.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "ui/finger_controller.h"

#include <algorithm>

#include <vector>

namespace game {

namespace {

// Element `index` of a template list; nothing for an index the list does not have (a profile key out
// of step with the authored lists), and the case keeps the template it had.
Ref<SceneObject> pick(const std::vector<Ref<SceneObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(index)];
}

// The equipped level of a gadget kind. A kind the workshop has not unlocked yet (level 0) still hands
// out its first level where a level's own case offers it; otherwise that case could never be used.
int equipped(const char* key) {
    return std::max(prefs().getInt(key), 1);
}

// The template of the level equipped in the workshop (`level` from 1). For a level the content has
// no template for, a case that already has one keeps it; a case without one takes the best level
// below. Either way a warning names the level.
Ref<SceneObject> pickLevel(const std::vector<Ref<SceneObject>>& list, int level, const std::string& kind,
                           bool hasTemplate) {
    if (Ref<SceneObject> exact = pick(list, level - 1)) return exact;
    if (level < 1) return nullptr;
    if (!hasTemplate)
        for (int lower = std::min(level - 1, static_cast<int>(list.size())); lower >= 1; --lower)
            if (Ref<SceneObject> found = pick(list, lower - 1)) {
                log::warn("the case bar has no " + kind + " of level " + std::to_string(level) +
                          "; it hands out level " + std::to_string(lower));
                return found;
            }
    log::warn("the case bar has no " + kind + " of level " + std::to_string(level));
    return nullptr;
}

} // namespace

void CaseButton::Init() {
    if (CAMERA_OBJECT* level = CAMERA_OBJECT::current(); level && level->draw_canvas)
        ds = level->draw_canvas->getBehaviourInChildren<DrawScript>(true);
    UI_Controller* bar = UI_Controller::current();
    UI_Controller::Slot* slot = UI_Controller::caseAt(my_id);
    if (!bar || !slot) return;
    my_name = slot->name;
    direction = slot->direction;
    Ref<SceneObject> chosen;
    if (my_name == "wheel")
        chosen = pickLevel(bar->wheels, equipped("tool_1"), "wheel", static_cast<bool>(prefab));
    else if (my_name == "firework")
        chosen = pickLevel(bar->fireworks, equipped("tool_2"), "firework", static_cast<bool>(prefab));
    else if (my_name == "glove")
        chosen = pickLevel(bar->gloves, equipped("tool_3"), "glove", static_cast<bool>(prefab));
    else if (my_name == "umbrella")
        chosen = pickLevel(bar->umbrellas, equipped("tool_4"), "umbrella", static_cast<bool>(prefab));
    else if (my_name == "propeller")
        chosen = pickLevel(bar->propellers, equipped("tool_5"), "propeller", static_cast<bool>(prefab));
    else if (my_name == "ragdoll")
        chosen = pick(bar->ragdolls, prefs().getInt("skin_item_current"));
    if (chosen) prefab = chosen;
    if (direction == "left")
        angle = 180;
    else if (direction == "up")
        angle = 90;
    else if (direction == "down")
        angle = 270;
    else
        angle = 0;
}

void CaseButton::onPress() {
    UI_Controller* bar = UI_Controller::current();
    UI_Controller::Slot* slot = UI_Controller::caseAt(my_id);
    Vehicle* vehicle = Vehicle::current();
    if (!slot || slot->amount <= 0 || !InternetChecker::INTERNET_CONNECTED) return;
    // 3. is taken first: without a template or a vehicle to put it on the press takes nothing out of
    // the case.
    if (my_name == "ragdoll")
        if (Ref<SceneObject> skin = pick(bar->ragdolls, prefs().getInt("skin_item_current"))) prefab = skin;
    if (!prefab || !vehicle || !vehicle->pod) return;
    VibroManager::Slight();
    mouse_down = true;
    slot->amount -= 1;
    FingerController::ToolGrabbed();
    current_prefab = instantiate(*prefab, &vehicle->pod->transform());
    ToolScript* tool = current_prefab->getBehaviour<ToolScript>();
    if (tool) tool->my_case_id = my_id;
    if (my_name == "ragdoll") {
        vehicle->ragdollToDeleteOnSave = current_prefab;
        if (auto* rc = current_prefab->getBehaviour<RagdollController>()) {
            vehicle->handFixerToDeleteOnSave = rc->handFixer;
            vehicle->legFixerToDeleteOnSave = rc->legFixer;
            for (const Ref<SceneObject>& fixer : {rc->handFixer, rc->legFixer}) {
                if (!fixer) continue;
                if (auto* drag = fixer->getBehaviour<DragController>()) {
                    drag->my_case_id = my_id;
                    drag->myTool = tool;
                }
            }
        }
    } else {
        current_prefab->transform().setLocalEulerAngles(Vec3{0, 270, angle});
        current_prefab->transform().setLocalScale(Vec3{500});
        if (auto* firework = current_prefab->getBehaviour<Firework>()) firework->direction = slot->direction;
        if (auto* glove = current_prefab->getBehaviour<Glove>()) glove->direction = slot->direction;
        if (my_name != "wheel") standInFront(*current_prefab, vehicle->pod->transform(), bar->gadgetFront);
    }
    if (ds) ds->SpawnFinger();
    Move();
}

void CaseButton::standInFront(SceneObject& gadget, const Transform& plane, float front) {
    if (front == 0) return;
    // Only the looks move: the gadget itself, its colliders and its joint stay in the body's plane,
    // where they push and collide as before. A part that holds a collider is looked into instead.
    const Vec3 toViewer = plane.transformPoint(Vec3{front, 0, 0}) - plane.transformPoint(Vec3{0});
    std::vector<Transform*> parts = gadget.transform().children();
    while (!parts.empty()) {
        Transform* part = parts.back();
        parts.pop_back();
        if (!part->object().getBehaviourInChildren<Collider>(true)) {
            part->setPosition(part->position() + toViewer);
            continue;
        }
        for (Transform* c : part->children()) parts.push_back(c);
    }
}

void CaseButton::Move() {
    const Vec2 zy = drawing::pointer();
    if (current_prefab) current_prefab->transform().setLocalPosition(Vec3{0, zy.y, zy.x});
    if (ds) ds->MoveFinger(zy.x, zy.y, false);
}

void CaseButton::physicsTick() {
    if (mouse_down && current_prefab) Move();
}

void CaseButton::onRelease() {
    if (!mouse_down) return;
    mouse_down = false;
    auto* tool = current_prefab ? current_prefab->getBehaviour<ToolScript>() : nullptr;
    if (current_prefab && tool && tool->attachable) {
        tool->Attached();
        if (UI_Controller::Slot* slot = UI_Controller::caseAt(my_id)) slot->active_amount += 1;
        FingerController::ToolAttached();
    } else if (current_prefab) {
        if (tool)
            tool->Detached();
        else {
            // A template without a placement record cannot go back by itself.
            if (UI_Controller::Slot* slot = UI_Controller::caseAt(my_id)) slot->amount += 1;
            destroy(current_prefab.get());
        }
    }
    current_prefab = nullptr;
    if (ds) ds->DestroyFinger();
}

} // namespace game
