// WorkshopTutorial: while the workshop is open, a finger suggests the most useful next move (merge,
// equip, buy, unlock a slot or get coins by watching an ad). The merge and equip fingers glide from
// the item to its target, fade and start over; the others stand over their button or slot. Once every
// gadget kind is at level 5 the tutorial removes itself.
#pragma once

#include "boot/game.h"

namespace game {

class WorkshopTutorial final : public Behaviour {
public:
    enum class Type : int { none = 0, merge = 1, equip = 2, buy = 3, watchAdUnlock = 4, watchAdCoins = 5 };

    Type previousType = Type::none;
    Type type = Type::none;
    int currentID = 0;
    Ref<SceneObject> mergeFinger, equipFinger, buyFinger, watchAdUnlockFinger, watchAdCoinsFinger;

    static constexpr auto fields = std::tuple{
        field("mergeFinger", &WorkshopTutorial::mergeFinger), field("equipFinger", &WorkshopTutorial::equipFinger),
        field("buyFinger", &WorkshopTutorial::buyFinger),
        field("watchAdUnlockFinger", &WorkshopTutorial::watchAdUnlockFinger),
        field("watchAdCoinsFinger", &WorkshopTutorial::watchAdCoinsFinger)};

    void onEnable() override;
    void onFirstFrame() override { Check(); }
    void frameTick() override { Check(); }

private:
    void Check();
    void PostCheck();
    void MergeMovement();
    void EquipMovement();
    void UnlockPlacement();
    void StartGlide(SceneObject* finger, Ref<SceneObject> from, Ref<SceneObject> to, bool merge);
    SceneObject* fingerOf(Type t) const;
    Routine MovementC(Ref<SceneObject> tr, int myID, Vec3 endPos, bool merge, float wait_bonus);
    Routine FadeOut(Ref<SceneObject> spriteRend, float i);
};

} // namespace game
