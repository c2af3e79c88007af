#include "platform/input.h"

#include "platform/log.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace sm {

void Input::setScreenSize(int width, int height) {
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
}

Vec2 Input::pixelToCanvas(Vec2 p) const {
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    const int hDiv16 = std::max(1, m_height / 16);
    const float z = w / (9.0f * static_cast<float>(hDiv16)) * (p.x / w * 720.0f - 360.0f);
    const float y = p.y / h * 1280.0f - 640.0f;
    return {z, y};
}

Vec2 Input::canvasToPixel(Vec2 c) const {
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    const int hDiv16 = std::max(1, m_height / 16);
    const float k = w / (9.0f * static_cast<float>(hDiv16));
    const float px = (c.x / k + 360.0f) / 720.0f * w;
    const float py = (c.y + 640.0f) / 1280.0f * h;
    return {px, py};
}

bool Input::loadScript(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the input script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseScript(ss.str(), path, error);
}

bool Input::parseScript(const std::string& text, const std::string& sourceName, std::string& error) {
    std::vector<ScriptedEvent> events;
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    double last = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream ls(line);
        const std::string where = sourceName + ":" + std::to_string(lineNo) + ": ";
        double t;
        std::string verb;
        if (!(ls >> t >> verb) || !std::isfinite(t) || t < 0) {
            error = where + "expected '<seconds> down|move|up <x> <y>', '<seconds> key <name>' or '<seconds> shot <file>'";
            return false;
        }
        if (t < last) {
            error = where + "times must not go backwards";
            return false;
        }
        last = t;
        ScriptedEvent se;
        se.time = t;
        se.line = lineNo;
        if (verb == "down" || verb == "move" || verb == "up") {
            float x, y;
            std::string extra;
            if (!(ls >> x >> y) || !std::isfinite(x) || !std::isfinite(y) || (ls >> extra)) {
                error = where + "expected '" + verb + " <x> <y>' with numbers";
                return false;
            }
            se.event.kind = verb == "down" ? InputEvent::Kind::Down
                            : verb == "up" ? InputEvent::Kind::Up
                                           : InputEvent::Kind::Move;
            se.canvas = {x, y};
        } else if (verb == "key" || verb == "keydown" || verb == "keyup" || verb == "shot") {
            std::string name, extra;
            if (!(ls >> name) || (ls >> extra)) {
                error = where + "expected '" + verb + " <" + (verb == "shot" ? "file.png" : "name") + ">'";
                return false;
            }
            se.event.kind = verb == "key"       ? InputEvent::Kind::Key
                            : verb == "keydown" ? InputEvent::Kind::KeyPress
                            : verb == "keyup"   ? InputEvent::Kind::KeyUp
                                                : InputEvent::Kind::Shot;
            se.event.name = name;
        } else {
            error = where + "unknown event '" + verb + "' (down, move, up, key, keydown, keyup, shot)";
            return false;
        }
        events.push_back(std::move(se));
    }
    m_script = std::move(events);
    m_scriptNext = 0;
    return true;
}

void Input::apply(const InputEvent& e) {
    switch (e.kind) {
    case InputEvent::Kind::Down:
        m_position = e.pixel;
        m_down = true;
        m_held = true;
        break;
    case InputEvent::Kind::Move: m_position = e.pixel; break;
    case InputEvent::Kind::Up:
        m_position = e.pixel;
        if (m_held) m_up = true;
        m_held = false;
        break;
    case InputEvent::Kind::Key:
        m_keysDown.insert(e.name);
        if (m_keysHeld.insert(e.name).second) m_keysTapped.insert(e.name);
        break;
    case InputEvent::Kind::KeyPress:
        m_keysDown.insert(e.name);
        m_keysHeld.insert(e.name);
        m_keysTapped.erase(e.name);
        break;
    case InputEvent::Kind::KeyUp:
        m_keysHeld.erase(e.name);
        m_keysTapped.erase(e.name);
        break;
    case InputEvent::Kind::Shot:
        if (m_shotHandler) m_shotHandler(e.name);
        else log::info("screenshot " + e.name + " skipped: nothing is rendered in this run");
        break;
    }
}

void Input::beginFrame(double now) {
    m_down = m_up = false;
    m_keysDown.clear();
    // A tapped key was let go at the end of the frame it went down in.
    for (const std::string& k : m_keysTapped) m_keysHeld.erase(k);
    m_keysTapped.clear();
    while (m_scriptNext < m_script.size() && m_script[m_scriptNext].time <= now + 1e-7) {
        ScriptedEvent& se = m_script[m_scriptNext++];
        if (se.event.kind == InputEvent::Kind::Down || se.event.kind == InputEvent::Kind::Move ||
            se.event.kind == InputEvent::Kind::Up)
            se.event.pixel = canvasToPixel(se.canvas);
        apply(se.event);
    }
    std::vector<InputEvent> queue;
    queue.swap(m_queue);
    for (const auto& e : queue) apply(e);
}

} // namespace sm
