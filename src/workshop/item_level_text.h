// ItemLevelText: the level number at the lower right of a board item; follows the item while it is
// dragged and goes when the item goes.
#pragma once

#include "boot/game.h"

#include "platform/render/text.h"

namespace game {

class ItemLevelText final : public Behaviour {
public:
    Ref<Text> myText;
    Ref<SceneObject> myItem;

    static constexpr auto fields = std::tuple{field("myText", &ItemLevelText::myText),
                                              field("myItem", &ItemLevelText::myItem)};

    void onFirstFrame() override { Follow(); }
    void frameTick() override { Follow(); }

private:
    void Follow();
};

} // namespace game
