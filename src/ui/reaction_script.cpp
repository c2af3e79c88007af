#include "ui/reaction_script.h"

#include <cmath>

namespace game {

std::string ReactionScript::Label(float id) {
    const long n = static_cast<long>(std::nearbyint(id * 10.0f));
    return "+" + std::to_string(n / 10) + "." + std::to_string(std::labs(n % 10));
}

void ReactionScript::follow() {
    if (myCar && myCar->transform().childCount() > 0) transform().setPosition(myCar->transform().child(0).position());
}

void ReactionScript::ShowText(float id, SceneObject* car) {
    myCar = car;
    follow();
    if (speedText) speedText->text = Label(id);
    if (speedBoost) speedBoost->transform().setLocalScale(Vec3(0));
    const int n = std::max(steps, 1);
    for (int i = 0; i < n; ++i) startRoutine(SizeUp(static_cast<float>(i), speedBoost, 0));
    for (int i = 0; i < n; ++i) startRoutine(SizeDown(static_cast<float>(i), speedBoost, 1.5f));
}

void ReactionScript::frameTick() {
    follow();
}

Routine ReactionScript::SizeUp(float i, Ref<SceneObject> t, float delay) {
    co_await seconds(i * 0.01 + delay);
    if (t) t->transform().setLocalScale(t->transform().localScale() + Vec3(1.0f / static_cast<float>(std::max(steps, 1))));
}

Routine ReactionScript::SizeDown(float i, Ref<SceneObject> t, float delay) {
    co_await seconds(i * 0.01 + delay);
    if (t) t->transform().setLocalScale(t->transform().localScale() - Vec3(1.0f / static_cast<float>(std::max(steps, 1))));
    if (i > static_cast<float>(steps) - 1.5f) destroy(&object());
}

} // namespace game
