#include "ui/reaction_script.h"

#include <cmath>
#include <cstdlib>

namespace game {

std::string ReactionScript::BonusText(float id) {
    // Tenths in single precision, as the bonus is computed: 0.05 is exactly half a tenth there and
    // rounds to the even 0.
    const float tenths = id * 10.0f;
    const long n = std::lrint(tenths);
    // Appended piece by piece: GCC 12 at -O3 takes `"+" + std::string` for an overlapping copy.
    std::string text = "+";
    text += std::to_string(n / 10);
    text += '.';
    text += std::to_string(std::labs(n % 10));
    return text;
}

// A car without children leaves the label where it is.
void ReactionScript::follow() {
    if (myCar && myCar->transform().childCount() > 0)
        transform().setPosition(myCar->transform().child(0).position());
}

void ReactionScript::ShowText(float id, SceneObject& car) {
    myCar = &car;
    follow();
    if (speedText) speedText->text = BonusText(id);
    if (!speedBoost) return;
    // The routines add to and subtract from the current scale, so it must start at 0: with 25
    // steps it reaches 1 after 0.24 s and is back at 0 after 1.74 s.
    speedBoost->transform().setLocalScale(Vec3(0));
    for (int i = 0; i < steps; ++i) startRoutine(SizeUp(static_cast<float>(i), speedBoost, 0));
    for (int i = 0; i < steps; ++i) startRoutine(SizeDown(static_cast<float>(i), speedBoost, 1.5f));
}

void ReactionScript::frameTick() { follow(); }

Routine ReactionScript::SizeUp(float i, Ref<SceneObject> t, float delay) {
    co_await seconds(i * 0.01 + delay);
    if (t) t->transform().setLocalScale(t->transform().localScale() + Vec3(1.0f / static_cast<float>(steps)));
}

Routine ReactionScript::SizeDown(float i, Ref<SceneObject> t, float delay) {
    co_await seconds(i * 0.01 + delay);
    if (t) t->transform().setLocalScale(t->transform().localScale() - Vec3(1.0f / static_cast<float>(steps)));
    if (i > static_cast<float>(steps) - 1.5f) destroy(&object());
}

} // namespace game
