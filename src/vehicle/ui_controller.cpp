/*
 * Mirrors the gadget case records onto the buttons of the case bar and decides, while the level is
 * in "draw", whether the start button or a hint is shown. Record i drives child i of the bar, so
 * both must keep the same order. onFirstFrame settles the driver's case and sets up the buttons;
 * after that frameTick repaints them from the records, so a changed count shows up without any
 * notification. The functions at the end read and write one record as JSON.
 */
#include "vehicle/ui_controller.h"

#include "level/camera_object.h"
#include "platform/render/image.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text.h"
#include "vehicle/case_button.h"
#include "vehicle/vehicle.h"

#include <string>

namespace game {

namespace {

// A button may draw through an Image, a SpriteRenderer or both, so whichever is present gets the
// sprite.
void setIcon(SceneObject& button, const std::shared_ptr<Sprite>& sprite) {
    if (auto* image = button.getBehaviour<Image>()) image->sprite = sprite;
    if (auto* renderer = button.getBehaviour<SpriteRenderer>()) renderer->sprite = sprite;
}

} // namespace

UI_Controller* UI_Controller::current() {
    if (CAMERA_OBJECT* level = CAMERA_OBJECT::current(); level && level->draw_UI_canvas)
        if (auto* bar = level->draw_UI_canvas->getBehaviourInChildren<UI_Controller>(true)) return bar;
    // Reached when there is no level, no canvas, or no bar beneath that canvas.
    return engine().findBehaviour<UI_Controller>();
}

// The pointer leads into the bar's own vector, so writes change the live record; don't keep it
// across a resize of `cases`.
UI_Controller::Slot* UI_Controller::caseAt(int id) {
    UI_Controller* bar = current();
    if (!bar || id < 0 || id >= static_cast<int>(bar->cases.size())) return nullptr;
    return &bar->cases[static_cast<size_t>(id)];
}

void UI_Controller::onFirstFrame() {
    size_t n = 0;
    for (const Slot& slot : cases)
        if (!slot.name.empty() && slot.name != "ragdoll") ++n;
    // The count doubles as an index, so gadget cases must fill the front without gaps. With
    // "wheel", "glove" and two empty records, n is 2 and record 2 becomes the driver's with one
    // piece. Four gadget cases leave no room and nothing is added. This comes before UpdateCases
    // so that the first repaint already shows the driver.
    if (n <= 3 && n < cases.size() && cases[n].name != "ragdoll") {
        cases[n].name = "ragdoll";
        cases[n].amount = 1;
    }
    for (size_t i = 0; i < cases.size() && i < transform().childCount(); ++i)
        if (auto* button = transform().child(i).object().getBehaviour<CaseButton>()) button->Init();
    UpdateCases();
}

void UI_Controller::frameTick() {
    UpdateCases();
    if (Vehicle::STATUS != "draw") return;
    Vehicle* vehicle = Vehicle::current();
    // Both the limit of 10 and the driver test are repeated in MissingForStart; change them
    // together or the hint will disagree with the button.
    const bool show = vehicle && vehicle->carLenght > 10 && vehicle->ragdollToDeleteOnSave;
    if (startHint) {
        const std::string why = show ? std::string() : MissingForStart();
        if (Text* line = startHint->getBehaviourInChildren<Text>(true)) line->text = why;
        startHint->setActive(!why.empty());
    }
    // Only a change reaches the button. The flag begins as false, so the button keeps its authored
    // state until `show` first turns true.
    if (show == buttonActivated) return;
    buttonActivated = show;
    if (startButton) startButton->setActive(show);
}

// The first unmet condition wins. Missing wheels are only a hint: once length and driver suffice,
// frameTick shows start without asking here.
std::string UI_Controller::MissingForStart() const {
    const Vehicle* vehicle = Vehicle::current();
    if (!vehicle) return {};
    const bool nothingDrawn = !vehicle->body || vehicle->body->transform().childCount() == 0;
    if (nothingDrawn && !noBodyText.empty()) return noBodyText;
    if (vehicle->carLenght <= 10) return shortBodyText;
    // Wheels are asked for only where the cases hold some; a wheel being dragged on still counts as
    // missing until it is let go on the body.
    int offered = 0, placed = 0;
    for (const Slot& slot : cases) {
        if (slot.name != "wheel") continue;
        offered += slot.amount + slot.active_amount;
        placed += slot.active_amount;
    }
    if (offered > 0 && placed == 0) return noWheelText;
    if (!vehicle->ragdollToDeleteOnSave) return noDriverText;
    return {};
}

void UI_Controller::UpdateCases() {
    for (size_t i = 0; i < cases.size() && i < transform().childCount(); ++i) {
        SceneObject& button = transform().child(i).object();
        const Slot& slot = cases[i];
        // Indices into `sprites`, whose order is therefore fixed: a "glove" pointing "right" takes
        // 8. A known gadget with an unlisted direction stays at -1.
        int icon = -1; // -1: keep the current icon
        bool filled = slot.amount > 0;
        if (filled && slot.name == "wheel") {
            icon = 1;
        } else if (filled && slot.name == "firework") {
            if (slot.direction == "left")
                icon = 2;
            else if (slot.direction == "up")
                icon = 3;
            else if (slot.direction == "right")
                icon = 4;
        } else if (filled && slot.name == "umbrella") {
            icon = 5;
        } else if (filled && slot.name == "glove") {
            if (slot.direction == "left")
                icon = 6;
            else if (slot.direction == "down")
                icon = 7;
            else if (slot.direction == "right")
                icon = 8;
        } else if (filled && slot.name == "propeller") {
            icon = 9;
        } else if (filled && slot.name == "ragdoll") {
            // Driver icons follow the gadget icons, one per skin: skin 2 takes sprite 12.
            icon = 10 + prefs().getInt("skin_item_current");
        } else {
            // An unknown name lands here even with pieces left, and is shown as an empty case.
            filled = false;
            icon = 0;
        }
        if (icon >= 0 && icon < static_cast<int>(sprites.size()))
            setIcon(button, sprites[static_cast<size_t>(icon)]);
        Transform& t = button.transform();
        for (size_t c = 0; c < 2 && c < t.childCount(); ++c)
            t.child(c).object().setActive(filled);
        if (!filled) continue;
        if (t.childCount() > 1)
            if (auto* label = t.child(1).object().getBehaviour<Text>())
                label->text = std::to_string(slot.amount);
    }
}

} // namespace game

namespace sm {

// Fills a copy and assigns it only at the end, so a failed load leaves `v` untouched. Absent keys
// keep the value `v` already had, and errors are prefixed with the key that caused them.
bool FieldTraits<game::UI_Controller::Slot>::load(const Json& j, game::UI_Controller::Slot& v,
                                                  LoadContext& ctx, std::string& err) {
    if (!j.is_object()) return err = "expected a case record {name, direction, amount, active_amount}", false;
    game::UI_Controller::Slot out = v;
    auto one = [&](const char* key, auto& member) {
        auto it = j.find(key);
        if (it == j.end()) return true;
        using M = std::remove_cvref_t<decltype(member)>;
        if (!FieldTraits<M>::load(*it, member, ctx, err)) return err = std::string(key) + ": " + err, false;
        return true;
    };
    if (!one("name", out.name) || !one("direction", out.direction) || !one("amount", out.amount) ||
        !one("active_amount", out.active_amount))
        return false;
    v = std::move(out);
    return true;
}

Json FieldTraits<game::UI_Controller::Slot>::save(const game::UI_Controller::Slot& v) {
    return Json{{"name", v.name},
                {"direction", v.direction},
                {"amount", v.amount},
                {"active_amount", v.active_amount}};
}

} // namespace sm
