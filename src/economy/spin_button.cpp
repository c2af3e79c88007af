/*
 * Each frame refreshes the countdown from the saved due time, then routes a finished tap to a
 * spin, a rewarded ad or the draw canvas. A spin is a batch of routines queued at once, one per 10
 * ms step, sharing the angle and current sector; the last one pays and starts the blinking. The
 * static spinning flag links these stages: it refuses taps from the start and keeps blink rounds
 * going until cleared.
 */
#include "economy/spin_button.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "economy/coins_giver.h"
#include "economy/ui_look.h"
#include "level/camera_object.h"
#include "platform/scene_object.h"
#include "services/ad_shower.h"
#include "services/notifications_manager.h"
#include "ui/button_impact.h"

#include <cmath>

namespace game {

int SpinButton::SectorOf(float angle) {
    // Each sector is 45 degrees wide and centred on its multiple of 45; sector 0 straddles zero.
    const float a = angle + 22.5f;
    // An angle of 350 is shifted to 372.5 and belongs to sector 0; without the upper test it would
    // give 8, one past the last sector.
    if (a < 45 || a >= 360) return 0;
    return static_cast<int>(a / 45);
}

std::string SpinButton::CountdownText(int r) {
    // 3725 seconds splits into 1, 2 and 5, shown as 1:02:05.
    const int h = r / 3600, m = (r % 3600) / 60, s = r % 60;
    return "NEXT SPIN IN: \n" + std::to_string(h) + (m < 10 ? ":0" : ":") + std::to_string(m) + (s < 10 ? ":0" : ":") +
           std::to_string(s);
}

void SpinButton::onFirstFrame() {
    if (noThanks) return;
    me = this;
    // Static, so a value left by an earlier wheel would otherwise block this one's taps.
    spinning = false;
    Refresh();
}

void SpinButton::Refresh() {
    const int64_t r = prefs().getInt64("next_spin") - engine().wallClock().now();
    if (r <= 0) {
        if (!waiting) return;
        waiting = false;
        if (adIcon) adIcon->setActive(false);
        if (timerText) timerText->text = "FREE SPIN AVAILABLE!";
        return;
    }
    waiting = true;
    if (adIcon) adIcon->setActive(true);
    if (timerText) timerText->text = CountdownText(static_cast<int>(std::min<int64_t>(r, INT32_MAX)));
}

void SpinButton::frameTick() {
    if (!noThanks) Refresh();
    auto* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    // Cleared before the spinning test, so a tap made during a spin is dropped, not acted on
    // afterwards.
    tap->tap_completed = false;
    if (spinning) return;
    if (noThanks) {
        CAMERA_OBJECT* level = CAMERA_OBJECT::current();
        if (level) level->ShowDrawCanvas();
        AdShower::EnterDraw();
        if (level && level->spinCanvas) level->spinCanvas->setActive(false);
    } else if (waiting) {
        AdShower::ShowRewarded("spin_again");
    } else {
        StartSpin();
    }
}

void SpinButton::StartSpin() {
    spinning = true;
    const int steps = random().range(360, 480);
    for (int i = 0; i < steps; ++i) startRoutine(SpinWheel(static_cast<float>(i), static_cast<float>(steps)));
}

Routine SpinButton::SpinWheel(float i, float steps) {
    co_await seconds(i * 0.01);
    // With 400 steps the turn falls from 10 degrees to 0.025, about 2005 in all. No step exceeds
    // 12, so one subtraction of 360 is enough.
    angle += (steps - i) / 40;
    if (angle >= 360) angle -= 360;
    if (wheel) wheel->transform().setLocalEulerAngles(Vec3(0, 0, angle));
    const int sector = SectorOf(angle);
    if (sector != currentSector) {
        VibroManager::Slight();
        SoundManager::Tick();
    }
    currentSector = sector;
    // Only the last step, i = steps - 1, gets past this line.
    if (i <= steps - 1.5f) co_return;

    VibroManager::Success();
    SoundManager::Tock();
    const size_t s = static_cast<size_t>(sector);
    Ref<Text> label = s < texts.size() ? texts[s] : Ref<Text>();
    Ref<SceneObject> overlay = s < sectors.size() ? sectors[s] : Ref<SceneObject>();
    if (label) label->color = Color{0, 1, 0, 1};
    for (int k = 0; k < 30; ++k) startRoutine(Blinking(static_cast<float>(k), label, overlay));
    if (NotificationsManager::me) NotificationsManager::me->BuildNotificationChain(true);

    // The prize and the next wait are saved together (one transaction) before the coins start to fly.
    const int prize = kPrizes[s];
    prefs().transaction([&] {
        prefs().setInt("money", prefs().getInt("money") + prize);
        prefs().setInt64("next_spin", engine().wallClock().now() + kCooldown);
    });
    CoinsGiver* giver = wheel ? wheel->getBehaviour<CoinsGiver>() : nullptr;
    if (giver) giver->Spray(prize, CoinsGiver::PostAction::wheel);
    else spinning = false; // no spray to wait for
}

Routine SpinButton::Blinking(float i, Ref<Text> txt, Ref<SceneObject> sector) {
    co_await seconds(i * 0.01);
    const int k = static_cast<int>(i);
    // Rises from 1/15 at k 0 to 1 at k 14, then falls to 0 at k 29.
    const float alpha = k < 15 ? static_cast<float>(k + 1) / 15 : 2 - static_cast<float>(k + 1) / 15;
    setTint(sector.get(), Color{1, 1, 1, alpha});
    // The last of the 30 decides: another round while spinning holds, otherwise a white label and
    // a clear overlay.
    if (k != 29) co_return;
    if (spinning) {
        for (int j = 0; j < 30; ++j) startRoutine(Blinking(static_cast<float>(j), txt, sector));
        co_return;
    }
    if (txt) txt->color = Color{1, 1, 1, 1};
    setTint(sector.get(), Color{1, 1, 1, 0});
}

} // namespace game
