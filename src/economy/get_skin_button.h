// GetSkinButton: the skin offer panel's button. When the panel is shown it offers one locked skin
// at random (marked offered in the profile, so the shop's skin tab keeps offering it for an ad); a
// tap asks for the rewarded ad that unlocks it.
#pragma once

#include "boot/game.h"

#include <vector>

namespace game {

class GetSkinButton final : public Behaviour {
public:
    static inline int SKIN_ID = 0; // the offered skin

    std::vector<Ref<SceneObject>> skins; // previews of skins 1 … 8, element id - 1 for skin id

    static constexpr auto fields = std::tuple{field("skins", &GetSkinButton::skins)};

    void onFirstFrame() override;
    void frameTick() override;
};

} // namespace game
