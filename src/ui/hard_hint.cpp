/*
 * Watches the vehicle's x position and fires each roadside hint once as it is passed. A HardHint
 * with stopTime first registers itself in the static slot of its gadget kind, which waiting()
 * reports; on passing, it clears the slot, shows the finger on the play button and brakes the
 * vehicle through SlowDown until Continue gives the speed back. LevelWon then stores the scene's
 * key, which silences its gadget hints from then on. StopHint uses no key and only puts up a sign
 * that Hide fades out.
 */
#include "ui/hard_hint.h"

#include "level/camera_object.h"
#include "level/play_controls.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "vehicle/vehicle.h"

#include <cstdio>

namespace game {

namespace {

constexpr int kLastLevel = 20; // hints are for beginners

RigidBody* vehicleBody() {
    return Vehicle::me ? Vehicle::me->getBehaviour<RigidBody>() : nullptr;
}

// Returns the address of the static slot, so callers check twice: for a null pointer, when the
// type matches no case, and for an empty slot, when there is no such button.
Ref<SwitchButton>* buttonOf(HardHint::Type type) {
    switch (type) {
    case HardHint::Type::wheel: return &SwitchButton::wheel;
    case HardHint::Type::firework: return &SwitchButton::firework;
    case HardHint::Type::glove: return &SwitchButton::glove;
    case HardHint::Type::umbrella: return &SwitchButton::umbrella;
    case HardHint::Type::propeller: return &SwitchButton::propeller;
    }
    return nullptr;
}

} // namespace

// Handing out the slot itself lets callers both fill and clear it. There is one slot per kind, so
// a later hint of the same kind replaces an earlier one.
Ref<HardHint>* HardHint::pendingOf(Type t) {
    switch (t) {
    case Type::wheel: return &wheel;
    case Type::firework: return &firework;
    case Type::glove: return &glove;
    case Type::umbrella: return &umbrella;
    case Type::propeller: return &propeller;
    }
    return nullptr;
}

bool HardHint::waiting(const std::string& kind) {
    const Ref<HardHint>* pending = kind == "wheel"      ? &wheel
                                   : kind == "firework" ? &firework
                                   : kind == "glove"    ? &glove
                                   : kind == "umbrella" ? &umbrella
                                   : kind == "propeller" ? &propeller
                                                         : nullptr;
    return pending && *pending;
}

std::string HardHint::sceneKey() {
    // The key follows the scene's index, for example "hard_hint_on_7", so moving a scene in the
    // order ties it to a different key.
    return "hard_hint_on_" + std::to_string(engine().scenes().activeIndex());
}

void HardHint::onFirstFrame() {
    if (prefs().getInt("level") >= kLastLevel || prefs().hasKey(sceneKey())) return;
    if (stopTime)
        if (Ref<HardHint>* pending = pendingOf(type)) *pending = this;
}

void HardHint::frameTick() {
    if (!Vehicle::me || prefs().hasKey(sceneKey()) || Vehicle::STATUS != "play" || done ||
        prefs().getInt("level") >= kLastLevel)
        return;
    if (Vehicle::me->transform().position().x <= transform().position().x) return;
    done = true;
    // The scene's key is written when the level is won (LevelWon), so a player who loses is taught
    // the same way on the retry.
    shown = true;
    shownIn = engine().scenes().activeIndex();
    Ref<SwitchButton>* button = buttonOf(type);
    const bool hasButton = button && *button;
    if (hasButton) {
        // Cleared before ShowFinger, so that waiting() no longer reports this hint when the button
        // is asked to show it.
        if (Ref<HardHint>* pending = pendingOf(type)) *pending = nullptr;
        (*button)->ShowFinger(this);
    }
    char line[64];
    std::snprintf(line, sizeof line, "hint shown at %.3f s", Time::launchTimeAsDouble());
    log::debug(line);
    // Only a button of the hinted kind can release a frozen car: without that gadget on the car the
    // hint shows nothing and the car drives on.
    if (stopTime && hasButton) {
        for (int i = 0; i < 25; ++i) startRoutine(SlowDown(i, 25));
        // This speed is the base for every braking step and is what Continue restores.
        if (RigidBody* rb = vehicleBody()) saveVelocity = rb->velocity();
    }
}

Routine HardHint::SlowDown(int i, int steps) {
    co_await seconds(i * 0.01);
    // A press during braking cancels the remaining steps, which would otherwise slow and freeze
    // the vehicle again after Continue.
    if (tapped) co_return;
    RigidBody* rb = vehicleBody();
    if (!rb) co_return;
    // Scales the saved speed, not the current one: of 25 steps, step 0 keeps all of it, step 12
    // keeps 52% and step 24 keeps 4% before the freeze.
    rb->setVelocity(saveVelocity * static_cast<float>(steps - i) / static_cast<float>(steps));
    // The last step holds the vehicle where it is, in the air or on the road.
    if (static_cast<float>(i) > static_cast<float>(steps) - 1.5f) rb->setKinematic(true);
}

void HardHint::LevelWon() {
    // A hint shown in a scene that was left without winning must not mark another scene as taught,
    // hence the index check.
    if (shown && shownIn == engine().scenes().activeIndex()) prefs().setInt(sceneKey(), 1);
    shown = false;
}

void HardHint::Continue() {
    if (!stopTime) return;
    tapped = true;
    if (RigidBody* rb = vehicleBody()) {
        rb->setKinematic(false);
        rb->setVelocity(saveVelocity);
    }
}

void StopHint::frameTick() {
    if (!Vehicle::me || triggered || prefs().getInt("level") >= kLastLevel) return;
    const float x = Vehicle::me->transform().position().x, mine = transform().position().x;
    // With the mark at 50, the sign appears only while the vehicle is between 50 and 60, both ends
    // excluded.
    if (x <= mine || x >= mine + 10) return;
    triggered = true;
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    if (stopSpritePrefab && level && level->game_UI_canvas)
        stopSprite = instantiate(*stopSpritePrefab, &level->game_UI_canvas->transform());
    for (int i = 0; i < 10; ++i) startRoutine(Hide(i));
}

Routine StopHint::Hide(int i) {
    co_await seconds(1.5 + i * 0.05);
    SceneObject* sign = stopSprite.get();
    if (!sign) co_return;
    // The steps run from alpha 0.9 at 1.5 s to 0 at 1.95 s, where step 9 alone passes the 8.5 test
    // and removes the sign.
    const Color faded{1, 1, 1, 0.9f - static_cast<float>(i) / 10};
    if (auto* img = sign->getBehaviour<Image>()) img->color = faded;
    if (auto* r = sign->getBehaviour<SpriteRenderer>()) r->color = faded;
    if (static_cast<float>(i) > 8.5f) destroy(sign);
}

} // namespace game
