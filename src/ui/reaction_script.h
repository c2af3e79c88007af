// ReactionScript: the floating bonus label of the duel, "+3.5" over the car after a good jump. Grows
// in, follows the car's body, shrinks away and removes itself.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

namespace game {

class ReactionScript final : public Behaviour {
public:
    int steps = 25;
    Ref<SceneObject> speedBoost; // the part that scales
    Ref<Text> speedText;
    Ref<SceneObject> myCar;

    static constexpr auto fields =
        std::tuple{field("steps", &ReactionScript::steps), field("speedBoost", &ReactionScript::speedBoost),
                   field("speedText", &ReactionScript::speedText), field("myCar", &ReactionScript::myCar)};

    // Shows the bonus `id` over `car`.
    void ShowText(float id, SceneObject* car);
    // "+" and the bonus with one decimal, halves to the even tenth.
    static std::string Label(float id);
    void frameTick() override;

    Routine SizeUp(float i, Ref<SceneObject> t, float delay);
    Routine SizeDown(float i, Ref<SceneObject> t, float delay);

private:
    void follow();
};

} // namespace game
