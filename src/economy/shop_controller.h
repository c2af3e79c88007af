// ShopController: one tab of the shop (body colours or driver skins), on the tab's slot container.
// Children 0 … 8 of the container are the item slots; each slot's child 0 is the item's icon (with
// the ad badge as its own first child on the skin tab) and child 1 the unlock effect. An item is
// locked (0), owned (1) or, for skins, offered for a rewarded ad (2) in the profile key mySlotKey + i;
// the tab's selection is the profile key myKey.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game {

class ShopController final : public Behaviour {
public:
    static constexpr int kItems = 9;
    static constexpr int kPrice = 100; // coins for one random unlock

    bool skins = false;
    std::string myKey = "shop_item_current";
    std::string mySlotKey = "shop_item_";
    static inline Ref<ShopController> me; // the controller of the tab on show
    std::vector<Ref<SceneObject>> locked; // slots the random unlock may land on, in index order
    std::shared_ptr<Sprite> unselectedLocked, unselected, selectedLocked, selected;
    Ref<SceneObject> ragdollParent; // the driver preview; child i shows skin i
    bool unlocking = false;

    static constexpr auto fields = std::tuple{
        field("skins", &ShopController::skins), field("myKey", &ShopController::myKey),
        field("mySlotKey", &ShopController::mySlotKey), field("locked", &ShopController::locked),
        field("unselectedLocked", &ShopController::unselectedLocked), field("unselected", &ShopController::unselected),
        field("selectedLocked", &ShopController::selectedLocked), field("selected", &ShopController::selected),
        field("ragdollParent", &ShopController::ragdollParent), field("unlocking", &ShopController::unlocking)};

    void onCreate() override;
    // Brings the slots, the body colour and the driver preview up to date with the profile.
    void RefreshShop();
    // Starts the random unlock over the locked items; false when none is left.
    bool UnlockRandom();
    // One step of the highlight that runs over the locked items.
    Routine Unlocking(float i, int obj, int obj_previous, float steps, bool last_step);
    // Makes item i owned and selected.
    void Unlock(int i);
    // Stops a random unlock whose purchase was not saved and shows the profile's items again.
    void CancelUnlock();

    // The slot the highlight lands on: step c + 29 of the run, wrapped over the n locked slots.
    static int landingIndex(int c, int n) { return (c + 29) % n; }
    // Seconds from the buy tap to highlight step k of n.
    static double stepDelay(int k, int n);

private:
    SceneObject* slot(int i) const;
    // The item the running unlock lands on (already owned in the profile, shown as locked until
    // the highlight reaches it).
    std::optional<int> m_pending;
};

} // namespace game
