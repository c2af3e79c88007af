// ReactionScript: the duel's floating bonus label, "+" and the bonus with one decimal. It pops up
// over the car, follows it, and shrinks away after a second and a half.
#pragma once

#include "boot/game.h"
#include "platform/render/text.h"

#include <string>

namespace game {

class ReactionScript final : public Behaviour {
public:
    int steps = 25;
    Ref<SceneObject> speedBoost; // the part that scales
    Ref<Text> speedText;
    Ref<SceneObject> myCar;

    static constexpr auto fields = std::tuple{
        field("steps", &ReactionScript::steps), field("speedBoost", &ReactionScript::speedBoost),
        field("speedText", &ReactionScript::speedText), field("myCar", &ReactionScript::myCar)};

    // The label's text for a bonus: tenths rounded half to even ("+1.2" for 1.25, "+3.0" for 3).
    static std::string BonusText(float id);

    void ShowText(float id, SceneObject& car);
    void frameTick() override;

private:
    Routine SizeUp(float i, Ref<SceneObject> t, float delay);
    Routine SizeDown(float i, Ref<SceneObject> t, float delay);
    void follow();
};

} // namespace game
