/*
 * Runs a duel's start sequence as a timeline: Init starts all its routines at once, and each
 * sleeps for its own delay before making one small change, so the order comes from the delays. At
 * 2 s Go hands both cars to their road followers, from which frameTick then reads the player's
 * speed. The pop-ins switch the label's object on, while frameTick switches only its text
 * component, so neither undoes the other.
 */
#include "duel/count_down.h"

#include "audio/sound_manager.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "level/camera_object.h"
#include "ui/settings_button.h"
#include "vehicle/vehicle.h"

#include <cmath>

namespace game {

// A speed of 0.125 becomes 12.5 and reads 12km/h in the default rounding mode; 0.2 reads 20km/h.
std::string CountDown::SpeedLabel(float speed) {
    return "SPEED: " + std::to_string(static_cast<long>(std::nearbyint(speed * 100.0f))) + "km/h";
}

void CountDown::PopIn(const Ref<SceneObject>& o, float delay) {
    for (int i = 0; i < steps; ++i) startRoutine(Show(i, delay, steps, o));
}

void CountDown::PopOut(const Ref<SceneObject>& o, float delay) {
    for (int i = 0; i < steps; ++i) startRoutine(Hide(i, delay, steps, o));
}

void CountDown::Init() {
    SoundManager::CountDown();
    // An index past the end gives null, and ChangeSprite then leaves the light as it is.
    const auto face = [this](size_t k) { return k < traffics.size() ? traffics[k] : nullptr; };
    if (steps >= 1) {
        PopIn(trafficLight, 0);
        PopIn(ready, 0);
        PopOut(ready, 0.5f);
    }
    // This and Go stand outside the steps checks: with steps at 0 nothing pops in, but the cars
    // still start.
    startRoutine(ChangeSprite(1, face(1)));
    if (steps >= 1) {
        PopIn(set, 1);
        PopOut(set, 1.5f);
    }
    startRoutine(Go(2));
    startRoutine(ChangeSprite(2, face(2)));
    if (steps >= 1) {
        PopIn(go, 2);
        PopOut(go, 3);
        PopOut(trafficLight, 3);
        if (speedText) PopIn(&speedText->object(), 3.5f);
    }
}

Routine CountDown::Show(int i, float delay, int n, Ref<SceneObject> o) {
    co_await seconds(i * 0.01 + delay);
    if (!o) co_return;
    if (i == 0) o->setActive(true);
    // With 25 steps the scale runs from 0.04 at step 0 to 1 at step 24, 0.24 s later.
    o->transform().setLocalScale(Vec3(static_cast<float>(i + 1) / static_cast<float>(n)));
}

Routine CountDown::Hide(int i, float delay, int n, Ref<SceneObject> o) {
    co_await seconds(i * 0.01 + delay);
    if (!o) co_return;
    // Only the last step, where the scale reaches 0, switches the object off.
    if (i == n - 1) o->setActive(false);
    o->transform().setLocalScale(Vec3(static_cast<float>(n - 1 - i) / static_cast<float>(n)));
}

Routine CountDown::ChangeSprite(float delay, std::shared_ptr<Sprite> sprite) {
    co_await seconds(delay);
    if (trafficLightSprite && sprite) trafficLightSprite->sprite = sprite;
}

Routine CountDown::Go(float delay) {
    co_await seconds(delay);
    log::debug("duel: go");
    PvpCar* player = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
    if (player) player->ChangeCarToPVP();
    // ChangeCarToPVP creates the player's follower itself; the enemy gets only the follower, built
    // from the wheel offsets its fields already hold.
    PvpCar* enemy = Enemy::me ? Enemy::me->getBehaviour<PvpCar>() : nullptr;
    if (enemy)
        enemy->CreateFixer();
    else
        log::warn("duel without an enemy car: the player races alone");
}

bool CountDown::SpeedCovered(const CAMERA_OBJECT* level) {
    if (!level) return false;
    if (Settings_button::FullPanelShown(level)) return true;
    // The duel's own end panels, and any end or offer panel of the level, stand where the label is.
    for (const Ref<SceneObject>* panel :
         {&level->winPVP_UI_canvas, &level->losePVP_UI_canvas, &level->win_UI_canvas, &level->lose_UI_canvas,
          &level->skip_UI_canvas, &level->PVP_UI_canvas, &level->skinOfferCanvas, &level->rateCanvas})
        if (*panel && (*panel)->activeSelf()) return true;
    return false;
}

void CountDown::frameTick() {
    if (!speedText) return;
    // Decided before the label is shown too: it pops in on its own timer, which may fall while a
    // panel is up, and must not flash over it for a frame.
    const bool shown = !SpeedCovered(CAMERA_OBJECT::current());
    if (speedText->enabled() != shown) speedText->setEnabled(shown);
    if (!speedText->object().activeInHierarchy()) return;
    PvpCar* player = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
    // Without a follower the label reads 0; speedBoost is not counted.
    const float speed = player && player->myFixer ? player->myFixer->speed : 0;
    speedText->text = SpeedLabel(speed);
}

} // namespace game
