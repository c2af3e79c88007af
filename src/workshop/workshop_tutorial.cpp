/*
 * Runs the finger hints: each frame Check picks one suggestion from the board's hint lists and the
 * saved money, and calls PostCheck when it differs from previousType. PostCheck swaps the fingers
 * and starts the glide or places the finger. A glide is a chain of short MovementC routines, each
 * taking one step and starting the next. currentID ties the chain to its suggestion: every change
 * raises it, and a MovementC that wakes with an older number ends without moving anything.
 */
#include "workshop/workshop_tutorial.h"

#include "level/camera_object.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "services/ad_placements.h"
#include "workshop/buy_tool_button.h"
#include "workshop/workshop_controller.h"

namespace game {

namespace {

// A point of the world in the workshop panel's own units.
Vec3 inPanel(const SceneObject& o) {
    CAMERA_OBJECT* level = CAMERA_OBJECT::current();
    // With no level or canvas to convert by, the world position is used as it stands.
    if (!level || !level->workshop_canvas) return o.transform().position();
    return level->workshop_canvas->transform().inverseTransformPoint(o.transform().position());
}

// The finger's picture: its first child.
SceneObject* pictureOf(SceneObject& finger) {
    const Transform& t = finger.transform();
    return t.childCount() > 0 ? &t.child(0).object() : nullptr;
}

// A picture may be drawn by an Image or a SpriteRenderer, so both are tried. The colour is
// overwritten with white at the given alpha.
void tint(SceneObject* picture, float alpha) {
    if (!picture) return;
    if (auto* img = picture->getBehaviour<Image>()) img->color = Color{1, 1, 1, alpha};
    if (auto* r = picture->getBehaviour<SpriteRenderer>()) r->color = Color{1, 1, 1, alpha};
}

bool rewardedReady() {
    return Ad_Rewar::me && services().ads().isReady(services::AdFormat::rewarded, Ad_Rewar::me->adUnitId);
}

} // namespace

void WorkshopTutorial::onEnable() {
    // Routines stop while the panel is closed: on every opening the suggestion starts afresh, so a
    // glide cut short last time is not left hanging.
    previousType = Type::none;
    type = Type::none;
    // All fingers must be dark here: with both types at none, PostCheck has no old finger to hide
    // when the next suggestion comes.
    for (SceneObject* f : {mergeFinger.get(), equipFinger.get(), buyFinger.get(), watchAdUnlockFinger.get(),
                           watchAdCoinsFinger.get()})
        if (f) f->setActive(false);
}

void WorkshopTutorial::Check() {
    bool allMax = true;
    for (int k = 0; k < WorkshopItem::kinds; ++k) allMax = allMax && prefs().getInt(WorkshopController::toolKey(k)) >= 5;
    if (allMax) {
        destroy(&object());
        return;
    }
    WorkshopController* board = WorkshopController::me.get();
    if (!board) return;
    const int money = prefs().getInt("money");
    // The order of the branches is the priority. With enough money for a tool, free slots lead to
    // buy; on a full board the finger points at a slot to unlock, or at the coin ad if there is
    // none. With too little money the coin ad is suggested only when a rewarded ad is ready.
    if (!board->mergeAvailableSlots.empty())
        type = Type::merge;
    else if (!board->equipAvailableSlots.empty())
        type = Type::equip;
    else if (money >= BuyToolButton::price)
        type = board->emptySlots ? Type::buy : board->unlockAvailable ? Type::watchAdUnlock : Type::watchAdCoins;
    else if (rewardedReady())
        type = Type::watchAdCoins;
    if (type != previousType) PostCheck();
}

SceneObject* WorkshopTutorial::fingerOf(Type t) const {
    switch (t) {
    case Type::merge: return mergeFinger.get();
    case Type::equip: return equipFinger.get();
    case Type::buy: return buyFinger.get();
    case Type::watchAdUnlock: return watchAdUnlockFinger.get();
    case Type::watchAdCoins: return watchAdCoinsFinger.get();
    case Type::none: break;
    }
    return nullptr;
}

void WorkshopTutorial::PostCheck() {
    // Raised before a new glide starts, so that a step still waiting from the old one finds a
    // different number and stops.
    currentID += 1;
    if (SceneObject* old = fingerOf(previousType)) old->setActive(false);
    if (SceneObject* now = fingerOf(type)) now->setActive(true);
    if (type == Type::merge)
        MergeMovement();
    else if (type == Type::equip)
        EquipMovement();
    else if (type == Type::watchAdUnlock)
        UnlockPlacement();
    previousType = type;
}

void WorkshopTutorial::StartGlide(SceneObject* finger, Ref<SceneObject> from, Ref<SceneObject> to, bool merge) {
    if (!finger || !from || !to) return;
    // The panel draws its children in order: the tutorial goes last, over the items.
    if (Transform* panel = transform().parent()) transform().setSiblingIndex(static_cast<int>(panel->childCount()) - 1);
    finger->transform().setLocalPosition(inPanel(*from));
    // The last pass left the picture almost invisible, so it is made opaque again.
    tint(pictureOf(*finger), 1);
    startRoutine(MovementC(finger, currentID, inPanel(*to), merge, 0.1f));
}

void WorkshopTutorial::MergeMovement() {
    WorkshopController* board = WorkshopController::me.get();
    // The hints may have changed since the glide began; the next check picks the new suggestion.
    if (!board || board->mergeAvailableSlots.size() < 2) return;
    StartGlide(mergeFinger.get(), board->mergeAvailableSlots[0], board->mergeAvailableSlots[1], true);
}

void WorkshopTutorial::EquipMovement() {
    WorkshopController* board = WorkshopController::me.get();
    if (!board || board->equipAvailableSlots.size() < 2) return;
    StartGlide(equipFinger.get(), board->equipAvailableSlots[0], board->equipAvailableSlots[1], false);
}

void WorkshopTutorial::UnlockPlacement() {
    WorkshopController* board = WorkshopController::me.get();
    if (!board || !board->unlockAvailable || !watchAdUnlockFinger) return;
    watchAdUnlockFinger->transform().setLocalPosition(inPanel(*board->unlockAvailable) + Vec3(0, 80, 0));
}

Routine WorkshopTutorial::MovementC(Ref<SceneObject> tr, int myID, Vec3 endPos, bool merge, float wait_bonus) {
    co_await seconds(wait_bonus + 0.02);
    if (myID != currentID || !tr) co_return;
    Transform& t = tr->transform();
    // Each step covers a tenth of the distance left, so the finger slows as it nears the target.
    // From 100 units away it goes to 90, then 81, and comes under 10 after 22 steps. It would
    // never land exactly, hence the limit of 10.
    t.setLocalPosition(t.localPosition() + (endPos - t.localPosition()) * 0.1f);
    if (glm::length(endPos - t.localPosition()) < 10) {
        // The fifty fades are started together and wait 0 to 0.49 seconds, each setting one alpha:
        // number 25 sets 0.5 after 0.25 seconds, number 49 sets 0.02.
        if (SceneObject* picture = pictureOf(*tr))
            for (int i = 0; i < 50; ++i) startRoutine(FadeOut(picture, static_cast<float>(i)));
        // Longer than the fade, so the next pass does not turn the picture opaque while fades are
        // still due. That pass reads the hint lists again and may glide between other slots.
        co_await seconds(1);
        if (myID != currentID) co_return;
        if (merge)
            MergeMovement();
        else
            EquipMovement();
        co_return;
    }
    startRoutine(MovementC(tr, currentID, endPos, merge, 0));
}

Routine WorkshopTutorial::FadeOut(Ref<SceneObject> spriteRend, float i) {
    co_await seconds(i * 0.01);
    tint(spriteRend.get(), 1 - i / 50);
}

} // namespace game
