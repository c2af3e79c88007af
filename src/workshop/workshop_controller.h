// WorkshopController: the workshop board. Builds the sixteen slots' items from the profile, writes
// the board back after every change (one profile transaction, so a board on disk is always whole),
// keeps the hint lists the workshop tutorial reads, puts bought items on the board and offers the
// first locked slot for unlocking once the board is full.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"
#include "workshop/workshop_item.h"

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

    // Puts one random level-1 item into the first empty slot (the buy button has taken the price).
    void AddNewRandom();
    // Writes the board to the profile and rebuilds the hint lists.
    void SaveSlots();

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
    void GetAvailableItems();
    void CreateAdWatcher();
    const std::vector<Ref<SceneObject>>& templatesOf(WorkshopItem::Type type) const;
};

} // namespace game
