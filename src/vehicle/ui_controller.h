// UI_Controller: the case bar of the drawing screen. Holds the level's gadget cases (one record per
// case, child i of the bar is the button of case i), keeps their icons and counters up to date and
// shows the start button once the body is long enough and the driver is placed; until then a line
// under the cases says what is still missing.
#pragma once

#include "boot/game.h"
#include "platform/render/sprite.h"

#include <memory>
#include <string>
#include <vector>

namespace game {

class UI_Controller final : public Behaviour {
public:
    // One gadget case.
    struct Slot {
        std::string name;      // "wheel", "firework", "glove", "umbrella", "propeller", "ragdoll" or empty
        std::string direction; // fireworks "left"/"up"/"right"; gloves "left"/"down"/"right"
        int amount = 0;        // pieces still in the case
        int active_amount = 0; // pieces of this case placed on the vehicle
    };

    std::vector<Slot> cases;
    std::vector<std::shared_ptr<Sprite>> sprites;
    std::vector<Ref<SceneObject>> wheels, fireworks, gloves, umbrellas, propellers; // by level, n - 1
    std::vector<Ref<SceneObject>> ragdolls;                                         // by skin number
    Ref<SceneObject> startButton;
    // What the drawing screen still lacks, in the order a player builds: the body, the wheels (on a
    // level that offers them), the driver. Shown on the text under `startHint` while start is hidden.
    Ref<SceneObject> startHint;
    std::string noBodyText, shortBodyText, noWheelText, noDriverText;
    // How far in front of the body's plane (drawing units, toward the viewer) a placed gadget sits.
    float gadgetFront = 0;

    static constexpr auto fields = std::tuple{field("cases", &UI_Controller::cases),
                                              field("sprites", &UI_Controller::sprites),
                                              field("wheels", &UI_Controller::wheels),
                                              field("fireworks", &UI_Controller::fireworks),
                                              field("gloves", &UI_Controller::gloves),
                                              field("umbrellas", &UI_Controller::umbrellas),
                                              field("propellers", &UI_Controller::propellers),
                                              field("ragdolls", &UI_Controller::ragdolls),
                                              field("startButton", &UI_Controller::startButton),
                                              field("startHint", &UI_Controller::startHint),
                                              field("noBodyText", &UI_Controller::noBodyText),
                                              field("shortBodyText", &UI_Controller::shortBodyText),
                                              field("noWheelText", &UI_Controller::noWheelText),
                                              field("noDriverText", &UI_Controller::noDriverText),
                                              field("gadgetFront", &UI_Controller::gadgetFront)};

    // The case bar on the level controller's draw_UI_canvas, or nullptr.
    static UI_Controller* current();
    // Case record `id` of the current case bar, or nullptr when there is no such case.
    static Slot* caseAt(int id);

    void onFirstFrame() override;
    void frameTick() override;
    // Bring every case button's icon, badge and counter up to date.
    void UpdateCases();
    // Why start is not shown yet, or empty when it is (or when the line has no text for the reason).
    std::string MissingForStart() const;

private:
    bool buttonActivated = false;
};

} // namespace game

namespace sm {
// Case records are authored as {"name": ..., "direction": ..., "amount": ..., "active_amount": ...}.
template <> struct FieldTraits<game::UI_Controller::Slot> {
    static bool load(const Json& j, game::UI_Controller::Slot& v, LoadContext& ctx, std::string& err);
    static void copy(const game::UI_Controller::Slot& from, game::UI_Controller::Slot& to, const Remap&) {
        to = from;
    }
    static Json save(const game::UI_Controller::Slot& v);
};
} // namespace sm
