// ShopTab: one of the shop's two tab buttons; a tap shows its slots and preview and hides the
// other tab's. The button's first child carries its label.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>

namespace game {

class ShopTab final : public Behaviour {
public:
    Ref<SceneObject> anotherTab;
    std::shared_ptr<Sprite> selected, unselected;
    Ref<SceneObject> mySlots, otherSlots;
    Ref<SceneObject> myPreview, otherPreview;

    static constexpr auto fields = std::tuple{
        field("anotherTab", &ShopTab::anotherTab), field("selected", &ShopTab::selected),
        field("unselected", &ShopTab::unselected), field("mySlots", &ShopTab::mySlots),
        field("otherSlots", &ShopTab::otherSlots), field("myPreview", &ShopTab::myPreview),
        field("otherPreview", &ShopTab::otherPreview)};

    void frameTick() override;
};

} // namespace game
