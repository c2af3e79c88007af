// --stall-check SECONDS: a headless run that can tell it is stuck. The game is stuck while no press
// anywhere on the screen would reach an enabled button, the drawing area or an in-play control, no
// scene is on its way and nothing moves; once that has lasted SECONDS of game time the run ends with
// one line naming the scene, the open panels and the last input.
//
// The open panels (the active canvases) are also what `--verbose` logs whenever they change, so a
// tool that plays the game can see what the screen offers.
#pragma once

#include "platform/engine.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// The names of the active root canvases of the live world, in scene order.
std::vector<std::string> openPanels(sm::Engine& engine);

class StallCheck {
public:
    explicit StallCheck(double seconds) : m_limit(seconds) {}
    // Called after every frame. Once the game has been stuck for the limit, the one line that says
    // where (without the program's prefix); nothing before.
    std::optional<std::string> afterFrame(sm::Engine& engine);
    // What a press would reach now: an in-play control, else the first object that takes presses
    // found by pressing the screen at points a little closer than the smallest button; "" for nothing.
    static std::string reachable(sm::Engine& engine);

private:
    double m_limit;
    std::optional<double> m_stuckSince;
    double m_nextLook = 0;
    std::optional<sm::Vec3> m_cameraAt;
};

// Logs the scene and its open panels (--verbose) each time they change:
// "panels at 12.350 s in Level 3: a, b, c".
class PanelLog {
public:
    void afterFrame(sm::Engine& engine);

private:
    std::vector<std::string> m_last;
    std::string m_scene;
    bool m_logged = false;
};

} // namespace app
