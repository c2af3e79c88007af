#include "platform/input.h"

#include "platform/log.h"

#include <charconv>
#include <cmath>
#include <filesystem>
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

namespace {

// Far beyond any script a person writes; a larger file (or a device such as /dev/zero) is refused
// rather than read into memory.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;
// Coordinates reach this far from the canvas centre at most: well past its edges, well within a float.
constexpr double kMaxScriptCoordinate = 100000;

// A whole token as a decimal number ("1.5", "-3", "2e3", a leading "+" allowed); false for anything
// else, hexadecimal and "inf" included.
bool parseDecimal(const std::string& token, double& value) {
    const char* begin = token.data();
    const char* end = begin + token.size();
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return false;
    }
    const auto [stop, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    return ec == std::errc() && stop == end && std::isfinite(value);
}

std::string formatSeconds(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

} // namespace

bool Input::loadScript(const std::string& path, std::string& error) {
    std::error_code ec;
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        error = "cannot read the input script " + path + (ec ? ": " + ec.message() : std::string());
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = "cannot read the input script " + path + ": not a regular file";
        return false;
    }
    if (std::filesystem::file_size(path, ec) > kMaxScriptBytes || ec) {
        error =
            "the input script " + path + " is larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB";
        return false;
    }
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
        std::string timeText, verb;
        if (!(ls >> timeText >> verb)) {
            error = where + "expected '<seconds> down|move|up <x> <y>', '<seconds> key <name>' or '<seconds> shot <file>'";
            return false;
        }
        double t;
        if (!parseDecimal(timeText, t) || t < 0) {
            error = where + "'" + timeText +
                    "' is not a time: expected seconds as a decimal number from 0, such as 1.5";
            return false;
        }
        if (t > kMaxScriptSeconds) {
            error = where + "the time " + timeText + " is past the last moment a script may reach, " +
                    formatSeconds(kMaxScriptSeconds) + " seconds";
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
            std::string xText, yText, extra;
            if (!(ls >> xText >> yText) || (ls >> extra)) {
                error = where + "expected '" + verb + " <x> <y>'";
                return false;
            }
            double c[2];
            const std::string* texts[2] = {&xText, &yText};
            for (int i = 0; i < 2; ++i) {
                if (!parseDecimal(*texts[i], c[i])) {
                    error = where + "'" + *texts[i] +
                            "' is not a coordinate: expected a decimal number such as -120.5";
                    return false;
                }
                if (std::fabs(c[i]) > kMaxScriptCoordinate) {
                    error = where + "the coordinate " + *texts[i] + " lies more than " +
                            formatSeconds(kMaxScriptCoordinate) + " from the canvas centre";
                    return false;
                }
            }
            se.event.kind = verb == "down" ? InputEvent::Kind::Down
                            : verb == "up" ? InputEvent::Kind::Up
                                           : InputEvent::Kind::Move;
            se.canvas = {static_cast<float>(c[0]), static_cast<float>(c[1])};
        } else if (verb == "key" || verb == "shot") {
            std::string name, extra;
            if (!(ls >> name) || (ls >> extra)) {
                error = where + "expected '" + verb + " <" + (verb == "key" ? "name" : "file.png") + ">'";
                return false;
            }
            se.event.kind = verb == "key" ? InputEvent::Kind::Key : InputEvent::Kind::Shot;
            se.event.name = name;
        } else {
            error = where + "unknown event '" + verb + "' (down, move, up, key, shot)";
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
    case InputEvent::Kind::Key: m_keysDown.insert(e.name); break;
    case InputEvent::Kind::Shot:
        if (m_shotHandler) m_shotHandler(e.name);
        else log::info("screenshot " + e.name + " skipped: nothing is rendered in this run");
        break;
    }
}

void Input::beginFrame(double now) {
    m_down = m_up = false;
    m_keysDown.clear();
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
