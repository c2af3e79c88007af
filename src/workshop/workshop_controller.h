// WorkshopController: the workshop board. Builds the sixteen slots' items from the profile, keeps the
// hint lists the workshop tutorial reads, puts bought items on the board and offers the first locked
// slot for unlocking once the board is full. Another game may share the profile: every action reads
// the board from the profile inside its transaction, decides on what it finds there, and writes back
// only the slots it changed.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"
#include "workshop/workshop_item.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace game {

class WorkshopSlot;

class WorkshopController final : public Behaviour {
public:
    std::vector<int> availableItems;               // the purchase bag: one kind number per item still to draw
    std::vector<Ref<WorkshopItem>> notEmptySlots;  // the items on the board, in slot order
    std::vector<Ref<SceneObject>> mergeAvailableSlots; // item objects that can merge, pairwise
    std::vector<Ref<SceneObject>> equipAvailableSlots; // empty, or an item and the equip slot it can go to
    Ref<SceneObject> unlockAvailable;              // the slot offered for unlocking
    static inline Ref<WorkshopController> me;
    std::vector<Ref<WorkshopSlot>> slots;          // the board in order; index = profile index
    std::vector<Ref<SceneObject>> uiSlots;         // the equip slots; index = kind number
    std::vector<Ref<SceneObject>> wheels, fireworks, gloves, umbrellas, propellers; // by level, level - 1
    Ref<SceneObject> numberPrefab;
    Ref<SceneObject> vfxPrefab;
    std::shared_ptr<Sprite> watchAdSprite;
    bool emptySlots = true;
    bool allUnlocked = false;

    static constexpr auto fields = std::tuple{
        field("slots", &WorkshopController::slots), field("uiSlots", &WorkshopController::uiSlots),
        field("wheels", &WorkshopController::wheels), field("fireworks", &WorkshopController::fireworks),
        field("gloves", &WorkshopController::gloves), field("umbrellas", &WorkshopController::umbrellas),
        field("propellers", &WorkshopController::propellers), field("numberPrefab", &WorkshopController::numberPrefab),
        field("vfxPrefab", &WorkshopController::vfxPrefab), field("watchAdSprite", &WorkshopController::watchAdSprite),
        field("emptySlots", &WorkshopController::emptySlots), field("allUnlocked", &WorkshopController::allUnlocked)};

    void onCreate() override;
    void onFirstFrame() override { PlaceOnStart(); }
    void onDestroy() override;

    // Puts one random level-1 item into the first empty slot of the board as the profile has it. `pay`
    // runs first, in the same transaction, once a slot and an item are there to be had; when it
    // returns false nothing is bought. True when an item was put on the board.
    bool AddNewRandom(const std::function<bool()>& pay = {});
    // Brings the board in line with the profile, where another game may have changed slots: a slot
    // that differs gets the profile's item, emptiness or opening. Actions call it inside their
    // transaction before deciding anything; an item it replaces is destroyed.
    void ReadBoard();
    // Writes the whole board to the profile and rebuilds the hint lists (the board as just built).
    void SaveSlots();
    // Writes only the given slots (null ones are skipped) and rebuilds the hint lists.
    void SaveSlots(std::initializer_list<const WorkshopSlot*> touched);

    // The kind's item template of a level (1 ... 5), or nullptr when the content has none.
    SceneObject* templateOf(WorkshopItem::Type type, int level) const;
    // A new item of `prefab` under the workshop panel with its level label, attached to `slot`.
    WorkshopItem* Spawn(SceneObject& prefab, SceneObject& slot, bool setPosition, const Vec3* at = nullptr,
                        const Quat* rot = nullptr);
    // The profile keys of a kind: "tool_" + (k + 1) and its "_Available" counter.
    static std::string toolKey(int kind);
    static std::string availableKey(int kind);

private:
    void PlaceOnStart();
    void WriteSlot(int index);
    void RebuildHints();
    void GetAvailableItems();
    void CreateAdWatcher();
    const std::vector<Ref<SceneObject>>& templatesOf(WorkshopItem::Type type) const;
};

} // namespace game
