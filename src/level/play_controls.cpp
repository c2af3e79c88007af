/*
 * Turns the player's presses during a level into gadget flags and keeps the matching display up to
 * date. The start press snapshots the vehicle, lays out one button per gadget slot and then
 * activates the vehicle. Each gadget button registers itself for input, and from then on a press
 * is hit-tested in canvas space and handed to the first button under it. The buttons don't move
 * the vehicle themselves: they set shared flags on Vehicle and read some of them back to show
 * their state. In a duel no gadget buttons are made, and a press that hits nothing becomes a glove
 * punch.
 */
#include "level/play_controls.h"

#include "audio/sound_manager.h"
#include "audio/vibro_manager.h"
#include "boot/level_manager.h"
#include "duel/enemy.h"
#include "duel/pvp_car.h"
#include "duel/pvp_car_fixer.h"
#include "duel/pvp_tutor_trigger.h"
#include "level/camera_object.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ga_event_spammer.h"
#include "ui/button_impact.h"
#include "ui/hard_hint.h"
#include "vehicle/ui_controller.h"
#include "vehicle/vehicle.h"

namespace game {

// Stores a hit box centred on the local position, so a 140 by 100 image gives a rect from -70,
// -50. The position is a copy: a button moved later must call this again. Without an Image the
// rect keeps its earlier value.
void TapTarget::GetCanvasPosition() {
    const Vec3 p = transform().localPosition();
    pos = Vec2(p.x, p.y);
    if (const Image* img = object().getBehaviour<Image>())
        rect = UiRect{-img->size.x / 2, -img->size.y / 2, img->size.x, img->size.y};
}

// ---------------------------------------------------------------- StartButton

void StartButton::frameTick() {
    ButtonImpact* tap = object().getBehaviour<ButtonImpact>();
    if (!tap || !tap->tap_completed) return;
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    // Gadget buttons take presses only in the "play" state, so the ones made below stay inert
    // until the state moves on.
    Vehicle::STATUS = "waitForPlay";
    tap->tap_completed = false;
    // The snapshot must come before Activate below, so that a restart gets the vehicle as it was
    // built.
    if (scr) scr->SaveVehicle();
    // One button per gadget kind, in one row.
    UI_Controller* cases = object().getBehaviourInParent<UI_Controller>();
    // Starting at -210 with steps of 140, four buttons land at -210, -70, 70 and 210, centred on
    // the canvas. A fifth would go to 350 and unbalance the row.
    float x = -210;
    if (cases && scr && scr->game_UI_canvas && prefab) {
        for (const UI_Controller::Slot& slot : cases->cases) {
            // A skipped slot doesn't advance x, so the row has no gaps.
            if (slot.active_amount <= 0 || slot.name == "ragdoll" || LevelManager::PVP) continue;
            SceneObject* b = instantiate(*prefab, &scr->game_UI_canvas->transform(), false);
            if (SwitchButton* sb = b->getBehaviour<SwitchButton>()) {
                // The button's onFirstFrame picks its face from the name and direction, so both
                // have to be set before it runs.
                sb->my_name = slot.name;
                sb->direction = slot.direction;
            }
            b->transform().setLocalPosition(Vec3(x, -440, 0));
            x += 140;
        }
    }
    if (scr) {
        if (scr->draw_canvas) scr->draw_canvas->setActive(false);
        if (scr->fingerCanvas) scr->fingerCanvas->setActive(false);
        if (scr->draw_UI_canvas) scr->draw_UI_canvas->setActive(false);
        if (scr->game_UI_canvas) scr->game_UI_canvas->setActive(true);
    }
    if (Vehicle* v = Vehicle::current()) v->Activate();
    if (GA_EventSpammer::me) GA_EventSpammer::me->Send(GA_EventSpammer::Type::start);
}

// ---------------------------------------------------------------- SwitchButton

namespace {
// An index past the end of an authored list gives no sprite instead of reading out of bounds.
std::shared_ptr<Sprite> face(const std::vector<std::shared_ptr<Sprite>>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}
} // namespace

bool SwitchButton::hintWaiting() const { return HardHint::waiting(my_name); }

void SwitchButton::showFace() {
    if (Image* img = object().getBehaviour<Image>()) img->sprite = activated ? active : inactive;
    showState();
}

// An unmatched direction falls through to the right-hand flag. Gadgets other than fireworks and
// gloves have no such flag and give false.
bool SwitchButton::firedFlag() const {
    if (my_name == "firework")
        return direction == "left" ? Vehicle::fireworks_enabled_left
               : direction == "up" ? Vehicle::fireworks_enabled_up
                                   : Vehicle::fireworks_enabled_right;
    if (my_name == "glove")
        return direction == "left" ? Vehicle::gloves_enabled_left
               : direction == "down" ? Vehicle::gloves_enabled_down
                                     : Vehicle::gloves_enabled_right;
    return false;
}

// A firework goes from ready to on to used and never back, because fired stays set. A glove
// returns to ready when its flag clears and can be pressed again. The other gadgets simply follow
// activated.
SwitchButton::State SwitchButton::shownState() const {
    if (my_name == "firework") {
        if (!fired) return State::ready;
        // Burning until the firework's own end clears its direction's flag.
        return firedFlag() ? State::on : State::used;
    }
    if (my_name == "glove") return firedFlag() ? State::on : State::ready;
    return activated ? State::on : State::off;
}

void SwitchButton::showState() {
    const State s = shownState();
    const std::string& text = s == State::on ? onText : s == State::off ? offText : s == State::ready ? readyText : usedText;
    const Color& colour = s == State::on ? onColor : s == State::off ? offColor : s == State::ready ? readyColor : usedColor;
    if (stateLabel) stateLabel->text = text;
    if (stateBack) stateBack->color = colour;
    if (Image* img = object().getBehaviour<Image>()) img->color = s == State::used ? usedTint : Color{1, 1, 1, 1};
}

// Only the image of the button itself is disabled; its object stays active, so ShowFinger can
// bring the parts back later.
void SwitchButton::showParts(bool on) {
    if (Image* img = object().getBehaviour<Image>()) img->setEnabled(on);
    if (stateLabel) stateLabel->object().setActive(on);
    if (stateBack) stateBack->object().setActive(on);
}

void SwitchButton::onFirstFrame() {
    // A firework press raises these two requests and frameTick answers them. Clearing them here
    // keeps an old request from starting the wheels or propeller.
    turnOnWheels = false;
    turnOnPropeller = false;
    // Faces by kind and direction.
    if (my_name == "wheel") {
        // The sprite lists have a fixed order. Active faces are wheel 0, fireworks 1 to 3,
        // umbrella 4, gloves 5 to 7 and propeller 8, so a "down" glove takes 6. Inactive faces are
        // wheel 0, umbrella 1 and propeller 2; fireworks and gloves have none, as their activated
        // stays true.
        active = face(active_sprites, 0), inactive = face(inactive_sprites, 0), activated = false, wheel = this;
    } else if (my_name == "firework" && (direction == "left" || direction == "up" || direction == "right")) {
        active = face(active_sprites, direction == "left" ? 1 : direction == "up" ? 2 : 3);
        activated = true;
        firework = this;
    } else if (my_name == "umbrella") {
        active = face(active_sprites, 4), inactive = face(inactive_sprites, 1);
        // The umbrella takes its state from the vehicle's flag instead of starting off, so the
        // button agrees with it from the first frame.
        activated = Vehicle::umbrella_enabled;
        umbrella = this;
    } else if (my_name == "glove" && (direction == "left" || direction == "down" || direction == "right")) {
        active = face(active_sprites, direction == "left" ? 5 : direction == "down" ? 6 : 7);
        activated = true;
        glove = this;
    } else if (my_name == "propeller") {
        active = face(active_sprites, 8), inactive = face(inactive_sprites, 2), activated = false, propeller = this;
    }
    showFace();
    // The hit box has to be filled before the button is registered, since hits relies on it.
    GetCanvasPosition();
    if (InputManager::me) InputManager::me->AddItem(this);
    // Hidden until the hint shows its finger here.
    if (hintWaiting()) showParts(false);
}

void SwitchButton::switchWheels(bool on) {
    activated = on;
    showFace();
    Vehicle::wheels_enabled = on;
    if (on) {
        SoundManager::StartEngine();
        if (CAMERA_OBJECT* scr = CAMERA_OBJECT::current()) scr->game_ever_started = true;
    } else {
        SoundManager::StopEngine();
    }
}

void SwitchButton::switchPropeller(bool on) {
    activated = on;
    showFace();
    Vehicle::propeller_enabled = on;
    if (on) {
        SoundManager::StartPropeller();
        if (CAMERA_OBJECT* scr = CAMERA_OBJECT::current()) scr->game_ever_started = true;
    } else {
        SoundManager::StopPropeller();
    }
}

void SwitchButton::OnMouseDownCustom() {
    if (hintWaiting() || Vehicle::STATUS != "play") return;
    // The first press under a hint removes the finger and lets the hint go on, then still works
    // the gadget as usual.
    if (finger) {
        destroy(finger.get());
        finger.reset();
        if (auto* hint = dynamic_cast<HardHint*>(saveHint.get())) hint->Continue();
    }
    VibroManager::Slight();
    if (my_name == "firework") SoundManager::Firework();
    else if (my_name != "glove") SoundManager::TurnOnOff();
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    if (my_name == "wheel") {
        switchWheels(!activated);
    } else if (my_name == "umbrella") {
        activated = !activated;
        showFace();
        Vehicle::umbrella_enabled = activated;
    } else if (my_name == "propeller") {
        switchPropeller(!activated);
    } else if (my_name == "firework") {
        // Firing also asks for wheels and propeller. Their buttons only ever switch on in answer,
        // so a gadget already running isn't toggled off.
        turnOnWheels = true;
        turnOnPropeller = true;
        if (scr) scr->game_ever_started = true;
        if (direction == "left") Vehicle::fireworks_enabled_left = true;
        else if (direction == "up") Vehicle::fireworks_enabled_up = true;
        else if (direction == "right") Vehicle::fireworks_enabled_right = true;
        // One shot: the button stays, showing the burn and then that it is spent, but takes no
        // more taps.
        fired = true;
        // This can run in the middle of Dispatch, which is why that loop walks a copy of the list.
        if (InputManager::me) InputManager::me->RemoveButton(this);
        showState();
    } else if (my_name == "glove") {
        if (scr) scr->game_ever_started = true;
        if (direction == "left") Vehicle::gloves_enabled_left = true;
        else if (direction == "down") Vehicle::gloves_enabled_down = true;
        else if (direction == "right") Vehicle::gloves_enabled_right = true;
        showState();
    }
    // The shrink is relative, and Back divides by the same factor; change both together or the
    // button drifts in size.
    transform().setLocalScale(transform().localScale() * 0.95f);
    invoke("Back", 0.1, &SwitchButton::Back);
}

void SwitchButton::Back() { transform().setLocalScale(transform().localScale() / 0.95f); }

void SwitchButton::frameTick() {
    // Fireworks and gloves end their own push; the button follows.
    if (my_name == "firework" || my_name == "glove") showState();
    if (my_name == "wheel" && turnOnWheels) {
        turnOnWheels = false;
        // The request is used up even when the wheels already run; the check avoids starting the
        // engine sound twice.
        if (!activated) switchWheels(true);
    }
    if (my_name == "propeller" && turnOnPropeller) {
        turnOnPropeller = false;
        if (!activated) switchPropeller(true);
    }
}

void SwitchButton::ShowFinger(Ref<Behaviour> hint) {
    saveHint = hint;
    if (fingerPrefab) finger = instantiate(*fingerPrefab, &transform(), false);
    showParts(true);
}

// ---------------------------------------------------------------- InputManager

void InputManager::onCreate() { me = this; }

void InputManager::RemoveButton(SwitchButton* item) {
    std::erase_if(switchItems, [item](const Ref<TapTarget>& r) { return r.get() == item; });
}

// The box is centred on pos and its edges don't count: at x -210 with width 120, a press hits
// strictly between -270 and -150. A zero-sized rect is never hit.
bool InputManager::hits(const TapTarget& t, Vec2 c) {
    const float hw = std::abs(t.rect.width) / 2;
    const float hh = std::abs(t.rect.height) / 2;
    return t.pos.x - hw < c.x && c.x < t.pos.x + hw && t.pos.y - hh < c.y && c.y < t.pos.y + hh;
}

void InputManager::frameTick() {
    const Input& in = engine().input();
    if (!in.pointerDown()) return;
    // Without clamping.
    if (Dispatch(in.pixelToCanvas(in.pointerPosition()))) return;
    if (LevelManager::PVP && Vehicle::STATUS == "play") DuelTap();
}

void InputManager::DuelTap() {
    // A press on nothing in a duel punches down with the duel car's gloves.
    PvpCar* car = Vehicle::me ? Vehicle::me->getBehaviour<PvpCar>() : nullptr;
    if (!car || !car->jumpAvailable) return;
    // The duel tutorial takes its tap only once it holds the cars. A hold is released by a tap even
    // when the enemy's jump has already ended the tutorial, or the cars would stand still for good.
    if (!PvpTutorTrigger::TUTOR_ACTIVE && !PvpTutorTrigger::TIME_STOPPED) {
        Vehicle::gloves_enabled_down = true;
        return;
    }
    // Here the tutorial is active but doesn't hold the cars yet, so the tap is dropped without a
    // punch.
    if (!PvpTutorTrigger::TIME_STOPPED) return;
    if (PvpHint::me) destroy(PvpHint::me.get());
    if (PvpCar* enemy = Enemy::me ? Enemy::me->getBehaviour<PvpCar>() : nullptr; enemy && enemy->myFixer)
        enemy->myFixer->speed = enemy->myFixer->maxSpeed;
    Vehicle::gloves_enabled_down = true;
    PvpTutorTrigger::TAP_COMPLETED = true;
}

// Returns true for any hit, even if the button then ignores the press, so such a press never turns
// into a duel punch.
bool InputManager::Dispatch(Vec2 c) {
    // The first hit, gadget buttons first.
    for (auto* list : {&switchItems, &settingsItems, &svItems}) {
        const std::vector<Ref<TapTarget>> items = *list; // a press may remove a button
        for (const auto& item : items) {
            if (item && hits(*item, c)) {
                item->OnMouseDownCustom();
                return true;
            }
        }
    }
    return false;
}

// ---------------------------------------------------------------- LevelProgressBar

void LevelProgressBar::frameTick() {
    CAMERA_OBJECT* scr = CAMERA_OBJECT::current();
    SpriteRenderer* bar = object().getBehaviour<SpriteRenderer>();
    if (!scr || !scr->finish || !Vehicle::me || !bar) return;
    const Vec3 f = scr->finish->transform().position();
    const Vec3 v = Vehicle::me->transform().position();
    // The full length is the finish's distance from the world origin, not from the car's start.
    // With the finish at 30, 40 it is 50; a car at 15, 20 has 25 left, giving ratio 0.5 and width
    // 1.8. A car farther away than the full length shows an empty bar, and driving past the finish
    // shrinks it again.
    const float total = glm::length(Vec2(f.x, f.y));
    const float ratio = total > 0 ? 1 - glm::length(Vec2(f.x - v.x, f.y - v.y)) / total : 0;
    bar->size.x = ratio < 0 ? 0 : ratio * 3.6f;
}

} // namespace game
