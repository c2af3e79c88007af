/*
 * Carries the workshop board between the profile and the scene, and derives the hint lists, the
 * purchase bag and the ad offer from it. The first frame builds the items and stores the result;
 * after that an action runs ReadBoard, changes slots in memory and calls SaveSlots with the ones
 * it touched. Spawn links a new item to its slot through Init, so it has to run before the save
 * that should record it. Saving also recomputes `emptySlots`, which decides whether the ad offer
 * is set up, so that check comes last.
 */
#include "workshop/workshop_controller.h"

#include "level/camera_object.h"
#include "platform/physics/box_collider.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ad_checker.h"
#include "ui/button_impact.h"
#include "ui/size.h"
#include "workshop/item_level_text.h"
#include "workshop/slot_unlock_listener.h"
#include "workshop/workshop_slot.h"

namespace game {

namespace {

// What an empty or locked slot is stored as.
const char* const kLocked = "locked";
const char* const kNone = "none";

// A fresh profile's board, for a slot whose key is missing: two wheels, two open slots, the rest locked.
std::string bootDefaultName(int index) {
    return index < 2 ? "wheel" : index < 4 ? kNone : kLocked;
}

// Takes a pointer to member so that one helper serves both canvases; gives nullptr when there is
// no current level or the canvas is not set.
Transform* panel(Ref<SceneObject> CAMERA_OBJECT::*which) {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (!level) return nullptr;
    SceneObject* o = (level->*which).get();
    return o ? &o->transform() : nullptr;
}

} // namespace

// The first child counts as the cover, and opening the slot destroys it, so no other child may
// stand ahead of it. Items live under the workshop canvas, not under their slot, and are not
// mistaken for a cover.
SceneObject* WorkshopSlot::cover() const {
    const Transform& t = object().transform();
    return t.childCount() > 0 ? &t.child(0).object() : nullptr;
}

std::string WorkshopController::toolKey(int kind) {
    return "tool_" + std::to_string(kind + 1);
}

// Holds how many items of the kind are still to be drawn, while toolKey holds its equipped level,
// 0 meaning not unlocked. Kind 2 gives "tool_3_Available".
std::string WorkshopController::availableKey(int kind) {
    return toolKey(kind) + "_Available";
}

void WorkshopController::onCreate() {
    me = this;
}

void WorkshopController::onDestroy() {
    // Another board may have put itself in `me` by now; only the current holder clears it.
    if (me == this) me = nullptr;
}

const std::vector<Ref<SceneObject>>& WorkshopController::templatesOf(WorkshopItem::Type type) const {
    switch (type) {
    case WorkshopItem::Type::firework: return fireworks;
    case WorkshopItem::Type::glove: return gloves;
    case WorkshopItem::Type::umbrella: return umbrellas;
    case WorkshopItem::Type::propeller: return propellers;
    case WorkshopItem::Type::wheel: break;
    }
    return wheels;
}

SceneObject* WorkshopController::templateOf(WorkshopItem::Type type, int level) const {
    const auto& list = templatesOf(type);
    // Level 1 sits at index 0, so a list of five serves levels 1 to 5, and level 0 or 6 gives
    // nullptr.
    if (level < 1 || level > static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(level - 1)].get();
}

WorkshopItem* WorkshopController::Spawn(SceneObject& prefab, SceneObject& slot, bool setPosition, const Vec3* at,
                                        const Quat* rot) {
    Transform* canvas = panel(&CAMERA_OBJECT::workshop_canvas);
    // The given pose is used only when both position and rotation are passed.
    SceneObject* copy = at && rot ? instantiate(prefab, *at, *rot, canvas) : instantiate(prefab, canvas);
    auto* item = copy->getBehaviour<WorkshopItem>();
    if (!item) {
        log::warn("workshop item template '" + prefab.name() + "' has no WorkshopItem");
        destroy(copy);
        return nullptr;
    }
    // Init overwrites the slot's `myItem` without destroying the item that was there; getting rid
    // of that one is the caller's job.
    item->Init(slot, setPosition);
    if (numberPrefab) {
        SceneObject* label = instantiate(*numberPrefab, panel(&CAMERA_OBJECT::ws_numbers_canvas));
        if (auto* text = label->getBehaviour<ItemLevelText>()) text->myItem = copy;
    }
    return item;
}

void WorkshopController::PlaceOnStart() {
    // Read and written back in one transaction, so a change another game makes meanwhile is not undone.
    prefs().transaction([&] {
        for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
            WorkshopSlot* slot = slots[static_cast<size_t>(i)].get();
            if (!slot) continue;
            const std::string index = std::to_string(i);
            const std::string name = prefs().getString("slot_name_" + index, bootDefaultName(i));
            SceneObject* prefab = nullptr;
            if (name == kLocked) {
                slot->locked = true;
            } else if (auto type = WorkshopItem::typeNamed(name)) {
                // A level the board cannot hold (a damaged value) is read as the nearest one it can, so
                // the item stays on the board.
                const int level = std::clamp(prefs().getInt("slot_level_" + index, 1), 1, WorkshopItem::maxLevel);
                prefab = templateOf(*type, level);
                if (!prefab) log::warn("the workshop has no " + name + " item of level " + std::to_string(level));
            }
            if (!slot->locked)
                if (SceneObject* c = slot->cover()) destroy(c);
            if (prefab) Spawn(*prefab, slot->object(), true);
        }
        // Also stores the defaults of a fresh profile, so slots 0 and 1 are written as level-1
        // wheels, and sets the `emptySlots` value tested below.
        SaveSlots();
    });
    GetAvailableItems();
    if (!emptySlots) CreateAdWatcher();
}

void WorkshopController::ReadBoard() {
    for (int i = 0; i < static_cast<int>(slots.size()); ++i) {
        WorkshopSlot* slot = slots[static_cast<size_t>(i)].get();
        if (!slot) continue;
        const std::string index = std::to_string(i);
        const std::string name = prefs().getString("slot_name_" + index, bootDefaultName(i));
        const bool locked = name == kLocked;
        // Both "none" and "locked" give no type, so either one means the slot should hold no item.
        // The level 0 stored with them is clamped to 1 but then goes unused.
        const std::optional<WorkshopItem::Type> type = WorkshopItem::typeNamed(name);
        const int level = std::clamp(prefs().getInt("slot_level_" + index, 1), 1, WorkshopItem::maxLevel);
        if (slot->locked != locked) {
            slot->locked = locked;
            // Opened by the other game: the cover (and any offer on it) goes.
            if (!locked) {
                if (SceneObject* c = slot->cover()) destroy(c);
                if (unlockAvailable.get() == &slot->object()) unlockAvailable = nullptr;
            }
        }
        WorkshopItem* item = slot->myItem.get();
        // A stored level-2 glove matches only a level-2 glove on the board; with no stored type,
        // the slot matches only when it is empty. Matching items are kept, so a drag in progress
        // survives the read.
        const bool same = type ? item && item->myType == *type && item->myLevel == level : !item;
        if (same) continue;
        if (item) {
            // Unlinked before it is destroyed, so the slot reads as empty even if no new item
            // follows.
            slot->myItem = nullptr;
            destroy(&item->object());
        }
        if (!type) continue;
        if (SceneObject* prefab = templateOf(*type, level)) Spawn(*prefab, slot->object(), true);
        else log::warn("the workshop has no " + name + " item of level " + std::to_string(level));
    }
}

void WorkshopController::WriteSlot(int i) {
    WorkshopSlot* slot = slots[static_cast<size_t>(i)].get();
    if (!slot) return;
    const std::string index = std::to_string(i);
    // An item takes precedence over the lock flag: the slot is stored under the item's name, and
    // `locked` counts only when there is none.
    if (WorkshopItem* item = slot->myItem.get()) {
        prefs().setString("slot_name_" + index, WorkshopItem::nameOf(item->myType));
        prefs().setInt("slot_level_" + index, item->myLevel);
    } else {
        prefs().setString("slot_name_" + index, slot->locked ? kLocked : kNone);
        prefs().setInt("slot_level_" + index, 0);
    }
}

void WorkshopController::SaveSlots() {
    // The whole board lands in the profile at once: a kill between two keys never leaves an item in
    // two slots or in none.
    prefs().transaction([&] {
        for (int i = 0; i < static_cast<int>(slots.size()); ++i) WriteSlot(i);
    });
    RebuildHints();
}

void WorkshopController::SaveSlots(std::initializer_list<const WorkshopSlot*> touched) {
    prefs().transaction([&] {
        // Finds each slot's profile index by comparing pointers; a slot that is not on this board
        // writes nothing.
        for (const WorkshopSlot* slot : touched)
            for (int i = 0; slot && i < static_cast<int>(slots.size()); ++i)
                if (slots[static_cast<size_t>(i)].get() == slot) WriteSlot(i);
    });
    RebuildHints();
}

// Works from the slots in memory, not from the stored names, so it has to run after slot changes.
// Only the equipped levels are read from the profile.
void WorkshopController::RebuildHints() {
    emptySlots = false;
    notEmptySlots.clear();
    mergeAvailableSlots.clear();
    equipAvailableSlots.clear();
    for (const Ref<WorkshopSlot>& ref : slots) {
        WorkshopSlot* slot = ref.get();
        if (!slot) continue;
        if (WorkshopItem* item = slot->myItem.get()) notEmptySlots.emplace_back(item);
        else if (!slot->locked) emptySlots = true;
    }
    // Merge hints: every item with the first later item of its kind and level.
    for (size_t a = 0; a < notEmptySlots.size(); ++a) {
        WorkshopItem* first = notEmptySlots[a].get();
        for (size_t b = a + 1; b < notEmptySlots.size(); ++b) {
            WorkshopItem* second = notEmptySlots[b].get();
            // With three equal items A, B and C, A pairs with B and B with C, so the list holds A,
            // B, B, C. Entries are read two at a time, and an item may appear in two pairs.
            if (second->myType == first->myType && second->myLevel == first->myLevel) {
                mergeAvailableSlots.emplace_back(&first->object());
                mergeAvailableSlots.emplace_back(&second->object());
                break;
            }
        }
    }
    // An equip hint is given only when nothing can merge, so at most one of the two lists is
    // filled.
    if (!mergeAvailableSlots.empty()) return;
    // Equip hint: the first item at least as good as its kind's equipped level.
    for (const Ref<WorkshopItem>& ref : notEmptySlots) {
        WorkshopItem* item = ref.get();
        const int kind = static_cast<int>(item->myType);
        // Guards the `uiSlots` lookup below against a kind that has no equip slot.
        if (kind >= static_cast<int>(uiSlots.size())) continue;
        // A kind not unlocked yet takes no item, so it is never suggested.
        const int equipped = prefs().getInt(toolKey(kind));
        // With level 2 equipped, an item of level 2 or 3 qualifies and one of level 1 does not.
        if (equipped > 0 && item->myLevel >= equipped) {
            equipAvailableSlots.emplace_back(&item->object());
            equipAvailableSlots.push_back(uiSlots[static_cast<size_t>(kind)]);
            break;
        }
    }
}

void WorkshopController::GetAvailableItems() {
    availableItems.clear();
    for (int k = 0; k < WorkshopItem::kinds; ++k) {
        if (prefs().getInt(toolKey(k)) <= 0) continue;
        const int left = prefs().getInt(availableKey(k));
        // One entry per remaining item: three wheels and one glove give 0, 0, 0, 2, so a kind with
        // more left fills more of the bag. A count of zero or less adds nothing.
        for (int n = 0; n < left; ++n) availableItems.push_back(k);
    }
    allUnlocked = availableItems.empty();
}

bool WorkshopController::AddNewRandom(const std::function<bool()>& pay) {
    bool added = false;
    // The slot, the price, the item and its leaving the supply are all decided on the profile as it
    // stands and land in it together.
    prefs().transaction([&] {
        // Both reads come before the choice, because the slots and the bag in memory may be older
        // than the profile.
        ReadBoard();
        GetAvailableItems();
        WorkshopSlot* target = nullptr;
        for (const Ref<WorkshopSlot>& s : slots)
            if (s && !s->locked && !s->myItem) {
                target = s.get();
                break;
            }
        // Checked before `pay` runs, so a full board or an empty bag costs nothing.
        if (!target || availableItems.empty()) return;
        if (pay && !pay()) return;
        const int b = availableItems[static_cast<size_t>(random().range(0, static_cast<int>(availableItems.size())))];
        // The first purchase ever is a firework.
        const int kind = prefs().getInt("workshopBuy") == 1 || b == 1 ? 1 : b;
        SceneObject* prefab = templateOf(static_cast<WorkshopItem::Type>(kind), 1);
        if (!prefab) {
            log::warn("the workshop has no level-1 " +
                      std::string(WorkshopItem::nameOf(static_cast<WorkshopItem::Type>(kind))) + " item; nothing was drawn");
            return;
        }
        prefs().setInt(availableKey(kind), prefs().getInt(availableKey(kind)) - 1);
        Spawn(*prefab, target->object(), true);
        // Writing the target alone is enough: ReadBoard has just matched the other slots to the
        // profile.
        SaveSlots({target});
        added = true;
    });
    // Needed on the early returns too, where ReadBoard may have changed slots without any save to
    // refresh the hints.
    RebuildHints();
    // Counts the bag again after the draw, so `allUnlocked` turns true as soon as the last item is
    // taken.
    GetAvailableItems();
    if (!emptySlots) CreateAdWatcher();
    return added;
}

void WorkshopController::CreateAdWatcher() {
    WorkshopSlot* offered = nullptr;
    // Starts after slots 0 to 3, which a fresh profile has open, and offers the first locked slot
    // from there on.
    for (size_t i = 4; i < slots.size(); ++i)
        if (slots[i] && slots[i]->locked) {
            offered = slots[i].get();
            break;
        }
    if (!offered) return;
    SceneObject* cover = offered->cover();
    // SIZE is added to the cover below and serves as the mark of an existing offer, so repeated
    // calls do not stack a second set of behaviours.
    if (!cover || cover->getBehaviour<SIZE>()) return; // the offer is already on show
    std::shared_ptr<Sprite> lockedLook;
    if (watchAdSprite) {
        if (auto* look = cover->getBehaviour<SpriteRenderer>()) {
            // Kept before the sprite is replaced, because AdChecker needs it as the look without a
            // ready ad. If the cover has both a SpriteRenderer and an Image, the Image's sprite is
            // the one kept.
            lockedLook = look->sprite;
            look->sprite = watchAdSprite;
        }
        if (auto* look = cover->getBehaviour<Image>()) {
            lockedLook = look->sprite;
            look->sprite = watchAdSprite;
        }
    }
    // Only the offered cover gets its collider switched on here; the covers of other locked slots
    // stay as they are.
    if (auto* box = cover->getBehaviour<BoxCollider>()) box->setEnabled(true);
    // The offer is a button: it darkens under the finger, and while no ad is ready it looks locked.
    cover->addBehaviour<ButtonImpact>();
    if (watchAdSprite) {
        AdChecker* ready = cover->addBehaviour<AdChecker>();
        ready->activatedSprite = watchAdSprite;
        ready->deactivatedSprite = lockedLook;
    }
    cover->addBehaviour<SlotUnlockListener>();
    SIZE* pulse = cover->addBehaviour<SIZE>();
    pulse->pulse = true;
    pulse->appear = false;
    // Remembered so that ReadBoard or SlotUnlockListener can withdraw the offer once this slot is
    // open.
    unlockAvailable = &offered->object();
}

} // namespace game
