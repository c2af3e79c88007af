#include "workshop/workshop_item.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "level/camera_object.h"
#include "platform/physics/physics.h"
#include "platform/layers.h"
#include "platform/render/camera.h"
#include "services/ga_event_spammer.h"
#include "vehicle/case_button.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"
#include "workshop/workshop_controller.h"
#include "workshop/workshop_slot.h"
#include "workshop/workshop_ui_slot.h"

#include <array>

namespace game {

namespace {

constexpr std::array<const char*, WorkshopItem::kinds> kNames = {"wheel", "firework", "glove", "umbrella",
                                                                  "propeller"};
// How far in front of what it lies on an item floats, toward the viewer.
constexpr float kLift = 0.0025f;

// Raises a counter of the profile by one and sends its analytics event ("workshopUpgrade 3").
void count(const std::string& key) {
    const int n = prefs().getInt(key, 0) + 1;
    prefs().setInt(key, n);
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(key + " " + std::to_string(n));
}

} // namespace

const char* WorkshopItem::nameOf(Type type) {
    const auto i = static_cast<size_t>(type);
    return i < kNames.size() ? kNames[i] : "none";
}

std::optional<WorkshopItem::Type> WorkshopItem::typeNamed(const std::string& name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Type>(i);
    return std::nullopt;
}

void WorkshopItem::Init(SceneObject& parent, bool setPosition) {
    startRot = transform().rotation();
    myParent = &parent;
    if (setPosition) transform().setPosition(parent.transform().position());
    transform().setRotation(parent.transform().rotation());
    if (auto* slot = parent.getBehaviour<WorkshopSlot>()) slot->myItem = this;
}

void WorkshopItem::onPress() {
    mouse_down = true;
    // The panel draws its children in order: the dragged item goes last, over the other items.
    if (Transform* panel = transform().parent()) transform().setSiblingIndex(static_cast<int>(panel->childCount()) - 1);
    VibroManager::Slight();
    Move();
}

void WorkshopItem::Move() {
    Camera* cam = Camera::main();
    if (!cam) return;
    const Ray ray = cam->screenPointToRay(engine().input().pointerPosition());
    // Items never block the ray, so it finds the slot or panel under the dragged item.
    const unsigned mask = Physics::kAllLayers & ~Layers::mask({"WorkshopItem"});
    const auto hit = Physics::raycast(ray.origin, ray.direction, Physics::kInfinity, mask);
    if (!hit) return;
    transform().setPosition(hit->point);
    transform().setRotation(hit->object->transform().rotation() * startRot);
    transform().translate(Vec3(0, 0, -kLift));
    currentHit = hit->object;
}

void WorkshopItem::physicsTick() {
    if (mouse_down) {
        Move();
        return;
    }
    SceneObject* home = myParent.get();
    if (!home) return;
    const Vec3 p = transform().position();
    transform().setPosition(p + (home->transform().position() - p) * 0.2f);
    transform().setRotation(home->transform().rotation() * startRot);
    transform().translate(Vec3(0, 0, -kLift));
}

void WorkshopItem::onRelease() {
    if (!mouse_down) return;
    mouse_down = false;
    WorkshopController* board = WorkshopController::me.get();
    SceneObject* H = currentHit.get();
    if (!board || !H) return;
    // Another game may have changed the board since it was shown: the drop is decided on the board
    // as the profile has it, in the transaction that saves what it changes.
    prefs().transaction([&] { Drop(*board, *H); });
}

void WorkshopItem::Drop(WorkshopController& board, SceneObject& H) {
    board.ReadBoard();
    WorkshopSlot* S = myParent ? myParent->getBehaviour<WorkshopSlot>() : nullptr;
    // This item left its slot in the other game (merged, moved, equipped): there is nothing to drop.
    if (!S || S->myItem.get() != this) return;

    if (H.compareTag("workshopSlot")) {
        auto* target = H.getBehaviour<WorkshopSlot>();
        if (!target) return;
        WorkshopItem* E = target->myItem.get();
        if (E == this || target->locked) return; // back to its own slot
        if (E && E->myType == myType && E->myLevel == myLevel && myLevel < maxLevel) {
            // Two equal items become one of the next level in the slot dropped on.
            SceneObject* next = board.templateOf(myType, myLevel + 1);
            if (!next) {
                log::warn(std::string("the workshop has no ") + nameOf(myType) + " item of level " +
                          std::to_string(myLevel + 1));
                return;
            }
            VibroManager::Success();
            SoundManager::Attached();
            S->myItem = nullptr;
            count("workshopUpgrade");
            if (WorkshopItem* merged = board.Spawn(*next, H, true)) {
                if (board.vfxPrefab) {
                    SceneObject* vfx = instantiate(*board.vfxPrefab, &merged->transform());
                    vfx->transform().setLocalScale(Vec3(0.5f));
                }
            }
            board.SaveSlots({S, target});
            destroy(&E->object());
            destroy(&object());
            return;
        }
        VibroManager::Slight();
        if (E) {
            // Swap: the other item glides into the slot this one came from.
            S->myItem = E;
            E->myParent = &S->object();
        } else {
            S->myItem = nullptr;
        }
        myParent = &H;
        target->myItem = this;
        board.SaveSlots({S, target});
        return;
    }

    auto* equip = H.getBehaviour<WorkshopUiSlot>();
    if (!equip || equip->ID < 1 || equip->ID > kinds || equip->ID - 1 != static_cast<int>(myType)) return;
    const std::string key = WorkshopController::toolKey(equip->ID - 1);
    const int equipped = prefs().getInt(key);
    if (equipped <= 0) return; // the kind is not unlocked yet
    SceneObject* Q = board.templateOf(myType, equipped);
    const int q = Q && Q->getBehaviour<WorkshopItem>() ? Q->getBehaviour<WorkshopItem>()->myLevel : equipped;
    const int raised = myLevel == q ? myLevel + 1 : myLevel;
    // Past the top level the item would vanish for nothing: it stays on the board.
    if (raised > maxLevel) return;
    // Replacing a level hands the old one back to the board; without its template it would be lost.
    if (myLevel != q && !Q) {
        log::warn(std::string("the workshop has no ") + nameOf(myType) + " item of level " + std::to_string(equipped));
        return;
    }
    prefs().setInt(key, raised);
    PostEquip(Q, myLevel != q);
    equip->Equip();
}

void WorkshopItem::PostEquip(Ref<SceneObject> thePrefab, bool comeBack) {
    WorkshopController* board = WorkshopController::me.get();
    SceneObject* home = myParent.get();
    auto* S = home ? home->getBehaviour<WorkshopSlot>() : nullptr;
    VibroManager::Success();
    SoundManager::Attached();
    if (S) S->myItem = nullptr;
    count("workshopEquip");
    if (comeBack && thePrefab && board && home) {
        const Vec3 at = transform().position();
        const Quat rot = transform().rotation();
        board->Spawn(*thePrefab, *home, false, &at, &rot);
    }
    if (board) board->SaveSlots({S});
    // The case bar hands out the new level from now on; the vehicle built so far goes.
    if (Vehicle* v = Vehicle::current()) v->Clear();
    if (UI_Controller* bar = UI_Controller::current()) {
        const Transform& t = bar->object().transform();
        for (size_t i = 0; i < bar->cases.size() && i < t.childCount(); ++i)
            if (auto* button = t.child(i).object().getBehaviour<CaseButton>()) button->Init();
    }
    destroy(&object());
}

} // namespace game
