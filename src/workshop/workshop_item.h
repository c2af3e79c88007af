// WorkshopItem: one gadget item on the workshop board, a kind and a level. The player drags it with
// the pointer; the release merges it into an equal item, swaps or moves it between board slots, or
// equips it on its kind's equip slot. Otherwise it glides back to the slot it belongs to.
#pragma once

#include "boot/game.h"
#include "platform/render/enum_field.h"

#include <optional>
#include <string>

namespace game {

class WorkshopController;

class WorkshopItem final : public Behaviour {
public:
    enum class Type : int { wheel = 0, firework = 1, glove = 2, umbrella = 3, propeller = 4 };
    static constexpr int kinds = 5;
    static constexpr int maxLevel = 5;

    Type myType = Type::wheel;
    int myLevel = 1;
    Vec3 myDefaultPos{0}; // the icon's pose inside an equip slot
    Vec3 myDefaultRot{0};
    Quat startRot{1, 0, 0, 0}; // world rotation when Init ran; the item shows its slot's rotation times this
    Ref<SceneObject> currentHit;
    Ref<SceneObject> myParent; // the board slot it belongs to
    bool mouse_down = false;

    static constexpr auto fields = std::tuple{
        field("myType", &WorkshopItem::myType), field("myLevel", &WorkshopItem::myLevel),
        field("myDefaultPos", &WorkshopItem::myDefaultPos), field("myDefaultRot", &WorkshopItem::myDefaultRot)};

    // Attaches a new item to a board slot (the slot's object); with `setPosition` it jumps there,
    // otherwise it glides there from where it stands.
    void Init(SceneObject& parent, bool setPosition);

    void onPress() override;
    void onRelease() override;
    void physicsTick() override;

    // The kind's name as the profile stores it ("wheel" ... "propeller").
    static const char* nameOf(Type type);
    // The kind a stored name stands for; nothing for "none", "locked" or anything unknown.
    static std::optional<Type> typeNamed(const std::string& name);

private:
    void Drop(WorkshopController& board, SceneObject& hit);
    void Move();
    void PostEquip(Ref<SceneObject> thePrefab, bool comeBack);
};

} // namespace game

namespace sm {
SM_NAMED_ENUM_FIELD(game::WorkshopItem::Type, "wheel", "firework", "glove", "umbrella", "propeller");
} // namespace sm
