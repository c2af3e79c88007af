#include "app/stall_check.h"
#include "app/recorder.h"

#include "boot/level_manager.h"
#include "economy/victory_button.h"
#include "gadgets/press_relay.h"
#include "level/play_controls.h"
#include "platform/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/render/canvas.h"
#include "platform/render/pointer_picker.h"
#include "platform/time.h"
#include "ui/button_impact.h"
#include "ui/hard_hint.h"
#include "ui/settings_button.h"
#include "vehicle/case_button.h"
#include "vehicle/drag_controller.h"
#include "vehicle/draw_script.h"
#include "vehicle/tool_script.h"
#include "vehicle/vehicle.h"
#include "workshop/slot_unlock_listener.h"
#include "workshop/workshop_item.h"
#include "world/test_levels.h"
#include "world/world_generation.h"

#include <cstdio>

namespace app {

using namespace sm;

namespace {

// Below this a body counts as standing still, in units per second. Spin alone does not count: the
// driver's limbs tremble on their joints for ever.
constexpr float kStillSpeed = 0.05f;
// How far past the water and the road's ends a body leaves the world, in world units.
constexpr float kBeyondWorld = 10;
// The camera counts as still when it moved less than this since the last look.
constexpr float kStillCamera = 1e-3f;
// How often the game is looked at, in game seconds.
constexpr double kLookEvery = 0.1;
// The probe presses the screen at points this far apart, in canvas units (a button is larger).
constexpr float kProbeStep = 40;
constexpr int kProbeRows = 15; // rows above and below the middle: up to 600 of the canvas's 640

// Whether a press on this object does something: it carries a behaviour that takes presses.
bool takesPress(const SceneObject& o) {
    if (!o.activeInHierarchy()) return false;
    for (const auto& owned : o.behaviours()) {
        Behaviour* b = owned.get();
        if (!b->isActiveAndEnabled()) continue;
        if (dynamic_cast<game::ButtonImpact*>(b) || dynamic_cast<game::DrawScript*>(b) ||
            dynamic_cast<game::CaseButton*>(b) || dynamic_cast<game::ToolScript*>(b) ||
            dynamic_cast<game::DragController*>(b) || dynamic_cast<game::VictoryButton*>(b) ||
            dynamic_cast<game::PressRelay*>(b) || dynamic_cast<game::WorkshopItem*>(b) ||
            dynamic_cast<game::SlotUnlockListener*>(b) || dynamic_cast<game::TestLevelButton*>(b) ||
            dynamic_cast<game::TestLevels*>(b))
            return true;
    }
    return false;
}

// The in-play controls the input manager sends presses to: a gadget button that shows, the corner
// button while it restarts, a tap anywhere in a duel's play.
std::string inPlayControl() {
    if (game::Vehicle::STATUS != "play") return {};
    if (game::LevelManager::PVP) return "the duel tap";
    game::InputManager* manager = game::InputManager::me.get();
    if (!manager) return {};
    for (const auto& item : manager->switchItems) {
        auto* button = dynamic_cast<game::SwitchButton*>(item.get());
        if (button && button->object().activeInHierarchy() && !game::HardHint::waiting(button->my_name))
            return "the " + button->my_name + " button";
    }
    for (const auto& item : manager->settingsItems)
        if (item && item->object().activeInHierarchy() && dynamic_cast<game::Settings_button*>(item.get()))
            return "the restart button";
    return {};
}

// A body that moves in the world: one that fell past the water or off the road's ends (a car that
// rolled off the end of the road after the finish falls for good) no longer counts.
bool bodiesMove(Engine& engine) {
    const auto* world = engine.findBehaviour<game::WorldGeneration>();
    for (Behaviour* b : engine.behaviours()) {
        auto* body = dynamic_cast<RigidBody*>(b);
        if (!body || !body->isActiveAndEnabled() || body->isKinematic() || body->isSleeping()) continue;
        if (world) {
            const Vec3 at = body->position();
            if (at.y < world->min_y - world->waterYshift - kBeyondWorld || at.x < world->min_x - kBeyondWorld ||
                at.x > world->max_x + kBeyondWorld)
                continue;
        }
        if (glm::length(body->velocity()) > kStillSpeed) return true;
    }
    return false;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + n;
    return out.empty() ? "none" : out;
}

} // namespace

std::vector<std::string> openPanels(Engine& engine) {
    std::vector<std::string> out;
    for (SceneObject* root : engine.roots()) {
        if (!root->activeInHierarchy()) continue;
        Canvas* canvas = root->getBehaviour<Canvas>();
        if (canvas && canvas->isActiveAndEnabled()) out.push_back(root->name());
    }
    return out;
}

std::string StallCheck::reachable(Engine& engine) {
    if (std::string control = inPlayControl(); !control.empty()) return control;
    static const PointerPicker picker = makeCameraPicker();
    const Input& input = engine.input();
    // Rows from the middle of the screen outwards, where the drawing area and most panels' buttons
    // are, so a screen that offers something is done with early.
    for (int row = 0; row <= 2 * kProbeRows; ++row) {
        const float y = (row % 2 ? 1.0f : -1.0f) * static_cast<float>((row + 1) / 2) * kProbeStep;
        for (float x = -340; x <= 340; x += kProbeStep) {
            SceneObject* hit = picker(input.canvasToPixel({x, y}));
            if (hit && takesPress(*hit)) return hit->name();
        }
    }
    return {};
}

std::optional<std::string> StallCheck::afterFrame(Engine& engine) {
    // On the launch clock: a player waits under a paused game too.
    const double now = Time::launchTimeAsDouble();
    if (now + 1e-9 < m_nextLook) return std::nullopt;
    m_nextLook = now + kLookEvery;
    const Camera* camera = Camera::main();
    const std::optional<Vec3> cameraAt =
        camera ? std::optional<Vec3>(camera->object().transform().position()) : std::nullopt;
    const bool cameraMoved = cameraAt && m_cameraAt && glm::length(*cameraAt - *m_cameraAt) > kStillCamera;
    m_cameraAt = cameraAt;
    // The probe presses the screen only while everything else says the game may be stuck.
    // A paused game waits for what covers it (a full-window ad), which goes on its own clock.
    bool stuck = !engine.isPaused() && !cameraMoved && !engine.scenes().loading() && !bodiesMove(engine);
    if (stuck) stuck = reachable(engine).empty();
    if (!stuck) {
        m_stuckSince.reset();
        return std::nullopt;
    }
    if (!m_stuckSince) m_stuckSince = now;
    if (now - *m_stuckSince + 1e-9 < m_limit) return std::nullopt;
    std::string last = "none";
    if (const auto& e = engine.input().lastEvent()) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f ", e->time);
        last = at + eventWords(e->event, e->canvas);
    }
    char head[160];
    std::snprintf(head, sizeof head, "stalled at %.2f s: for %.1f s no press reaches a button, the drawing area or an in-play control",
                  now, now - *m_stuckSince);
    return std::string(head) + "; scene \"" + engine.scenes().activeName() + "\"; open panels: " +
           joined(openPanels(engine)) + "; last input: " + last;
}

void PanelLog::afterFrame(Engine& engine) {
    std::vector<std::string> now = openPanels(engine);
    const std::string& scene = engine.scenes().activeName();
    if (m_logged && now == m_last && scene == m_scene) return;
    m_logged = true;
    m_last = std::move(now);
    m_scene = scene;
    char at[48];
    std::snprintf(at, sizeof at, "panels at %.3f s in ", Time::launchTimeAsDouble());
    log::debug(at + m_scene + ": " + joined(m_last));
}

} // namespace app
