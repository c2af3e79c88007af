/*
 * Turns input scripts and queued window events into the pointer and key state the game reads for
 * one frame. Script text is checked in full and split into timed events, frame lengths and a
 * header, each list with its own cursor that only moves forward. At the start of a frame the
 * one-frame flags are cleared, then due script events and after them queued events go to the
 * recorder and into the state. Script positions stay in canvas units until their frame comes, when
 * the current screen size turns them into pixels.
 */
#include "platform/input.h"

#include "platform/bounded_file.h"
#include "platform/log.h"
#include "platform/numbers.h"

#include <cctype>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace sm {

// Sizes below 1 become 1, which keeps the scale in pixelToCanvas above zero, so its division stays
// finite for a window reported as 0 x 0.
void Input::setScreenSize(int width, int height) {
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
}

Vec2 Input::pixelToCanvas(Vec2 p) const {
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    // The smaller ratio makes the whole 720 x 1280 canvas fit, with spare room on one axis. At
    // 1440 x 1280 the ratios are 2 and 1, so s is 1 and pixel x 0 maps to -720, well left of the
    // canvas edge at -360.
    const float s = std::min(w / 720.0f, h / 1280.0f);
    return {(p.x - w / 2) / s, (p.y - h / 2) / s};
}

Vec2 Input::canvasToPixel(Vec2 c) const {
    const float w = static_cast<float>(m_width);
    const float h = static_cast<float>(m_height);
    const float s = std::min(w / 720.0f, h / 1280.0f);
    return {w / 2 + c.x * s, h / 2 + c.y * s};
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
    // One leading plus is stepped over by hand; a second sign after it is refused, so "+-3" does
    // not read as -3.
    if (begin != end && *begin == '+') {
        ++begin;
        if (begin != end && (*begin == '+' || *begin == '-')) return false;
    }
    const auto [stop, ec] = parseFloatingPoint(begin, end, value);
    // The number must end where the token ends, so "1.5x" is refused instead of being read as 1.5.
    return ec == std::errc() && stop == end && std::isfinite(value);
}

// Default stream formatting drops trailing zeros: the limits print as 3600 and 100000, where
// std::to_string would add six decimals.
std::string formatSeconds(double seconds) {
    std::ostringstream out;
    out << seconds;
    return out.str();
}

} // namespace

std::string Input::keyToken(const std::string& displayName) {
    std::string token;
    // The unsigned type matters: std::tolower is undefined for negative values other than EOF,
    // which bytes above 127 could give as plain char. Replacing blanks keeps the name one word, as
    // the script format splits on whitespace.
    for (unsigned char c : displayName)
        token += c <= ' ' || c == 0x7f ? '_' : static_cast<char>(std::tolower(c));
    return token.empty() ? "unknown" : token;
}

// `why` is written to follow the quoted name in a sentence, as parseScript does when it builds its
// error. It is left untouched when the name passes.
bool Input::isShotName(const std::string& name, std::string& why) {
    if (name.empty() || name == "." || name == "..") {
        why = "is not a file name";
        return false;
    }
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            why = "holds a control character; a shot is a plain file name";
            return false;
        }
        if (c == '/') {
            why = "names a folder; a shot is a plain file name, written into the --shots folder";
            return false;
        }
    }
    if (name.size() > 255) {
        why = "is longer than a file name may be (255 bytes)";
        return false;
    }
    return true;
}

bool Input::loadScript(const std::string& path, std::string& error) {
    std::string text, reason;
    switch (readBoundedFile(path, kMaxScriptBytes, text, reason)) {
    case FileRead::ok: break;
    case FileRead::missing: error = "cannot read the input script " + path + ": no such file"; return false;
    case FileRead::failed:
        // The reason's opening words pick the sentence it fits into, so this test depends on how
        // readBoundedFile words its size error.
        error = reason.rfind("larger than", 0) == 0 ? "the input script " + path + " is " + reason
                                                    : "cannot read the input script " + path + ": " + reason;
        return false;
    }
    return parseScript(text, path, error);
}

namespace {
// `# key value` comment lines of a recording; any other comment is only a comment.
void readHeaderLine(const std::string& line, size_t hash, ScriptHeader& h) {
    std::istringstream ls(line.substr(hash + 1));
    std::string key, value, extra;
    // Exactly two words make a header entry: "# seed 42" counts, while "# seed 42 again" stays an
    // ordinary comment.
    if (!(ls >> key >> value) || (ls >> extra)) return;
    if (key == "seed") {
        uint64_t v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The number must fill the whole word and fit its type; otherwise the field keeps what it
        // had, without an error. When a key is repeated, the last readable value wins.
        if (ec == std::errc() && p == value.data() + value.size()) h.seed = v;
    } else if (key == "level") {
        int v = 0;
        auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec == std::errc() && p == value.data() + value.size()) h.level = v;
    } else if (key == "content") {
        h.content = value;
    } else if (key == "version") {
        h.version = value;
    } else if (key == "size") {
        h.size = value;
    }
}
} // namespace

// Everything is gathered in locals and moved into the members only after the last line has passed,
// so a script with an error leaves the earlier script, its cursors and its header as they were.
bool Input::parseScript(const std::string& text, const std::string& sourceName, std::string& error) {
    std::vector<ScriptedEvent> events;
    std::vector<std::pair<double, double>> deltas;
    ScriptHeader header;
    // Editors on some systems start a UTF-8 file with a byte-order mark.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    std::istringstream lines(bom ? text.substr(3) : text);
    std::string line;
    int lineNo = 0;
    double last = 0;
    while (std::getline(lines, line)) {
        ++lineNo;
        // Counting '\r' as blank lets empty lines of a file with Windows line ends be skipped like
        // others.
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos) continue;
        // Comments are recognised only at the start of a line. After an event a '#' is one more
        // word: "1 down 0 0 # x" is refused, and "1 key a # b" names the key "a_#_b".
        if (line[first] == '#') {
            readHeaderLine(line, first, header);
            continue;
        }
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
        // Equal times are allowed and keep their order in the file. The rising order, shared by
        // events and dt lines, is what lets beginFrame and scriptedDelta stop at the first entry
        // not yet due, and scriptEnd look only at the last ones.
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
                // Checked while still a double, before the value is narrowed to float below.
                if (std::fabs(c[i]) > kMaxScriptCoordinate) {
                    error = where + "the coordinate " + *texts[i] + " lies more than " +
                            formatSeconds(kMaxScriptCoordinate) + " from the canvas centre";
                    return false;
                }
            }
            se.event.kind = verb == "down" ? InputEvent::Kind::Down
                            : verb == "up" ? InputEvent::Kind::Up
                                           : InputEvent::Kind::Move;
            // Only the canvas position is stored; the pixel position is worked out in beginFrame,
            // since the screen size may change before the event is due.
            se.canvas = {static_cast<float>(c[0]), static_cast<float>(c[1])};
        } else if (verb == "dt") {
            double d;
            std::string extra;
            if (!(ls >> d) || !std::isfinite(d) || d < 0 || d > 1 || (ls >> extra)) {
                error = where + "expected 'dt <seconds>' with a frame length from 0 to 1 second";
                return false;
            }
            // Frame lengths are kept apart from events, so a script holding only dt lines still
            // gives hasScript() as false.
            deltas.emplace_back(t, d);
            continue;
        } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
            // Key names are one word ("left_ctrl"); recordings made before that wrote the words of
            // the name apart ("left ctrl"), which read as the one word they stand for.
            std::string name, word;
            while (ls >> word) name += (name.empty() ? "" : "_") + word;
            if (name.empty()) {
                error = where + "expected '" + verb + " <name>'";
                return false;
            }
            // A recording writes the name back as text: a NUL or another control byte in it would
            // cut or split the line.
            if (std::any_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
                error = where + "the key name '" + log::printable(name) + "' holds a control character";
                return false;
            }
            se.event.kind = verb == "key"       ? InputEvent::Kind::Key
                            : verb == "keydown" ? InputEvent::Kind::KeyPress
                                                : InputEvent::Kind::KeyUp;
            // The name is stored without lowercasing, and keyDown and keyHeld compare exactly: a
            // script's "Space" does not match "space".
            se.event.name = name;
        } else if (verb == "shot") {
            std::string name, extra;
            // Names are read up to the next blank, so a file name with a space in it fails here as
            // an extra word.
            if (!(ls >> name) || (ls >> extra)) {
                error = where + "expected 'shot <file.png>'";
                return false;
            }
            if (std::string why; !isShotName(name, why)) {
                error = where + "'" + log::printable(name) + "' " + why;
                return false;
            }
            se.event.kind = InputEvent::Kind::Shot;
            se.event.name = name;
        } else {
            error = where + "unknown event '" + verb + "' (down, move, up, key, keydown, keyup, shot, dt)";
            return false;
        }
        events.push_back(std::move(se));
    }
    // Both cursors go back to the start together with the new lists; an old position would skip
    // the first entries of the new script.
    m_script = std::move(events);
    m_scriptNext = 0;
    m_deltas = std::move(deltas);
    m_deltaNext = 0;
    m_header = std::move(header);
    return true;
}

// Consumes the entries due by `now` and returns the last of them, so a second call for the same
// frame gives nothing. With entries (0, 0.016) and (0.016, 0.02), a call at 0 gives 0.016 and a
// call at 0.016 gives 0.02.
std::optional<double> Input::scriptedDelta(double now) {
    std::optional<double> d;
    // Lengths are stamped with their frame's start; a replay on the same lengths meets each start
    // exactly, so only a stale entry is ever skipped.
    while (m_deltaNext < m_deltas.size() && m_deltas[m_deltaNext].first <= now + 1e-7)
        d = m_deltas[m_deltaNext++].second;
    return d;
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
        // A release counts only when the pointer was held, so a stray Up moves the position but
        // reports nothing. Down and Up in one frame leave pointerDown and pointerUp both true and
        // pointerHeld false.
        if (m_held) m_up = true;
        m_held = false;
        break;
    case InputEvent::Kind::Key:
        m_keysDown.insert(e.name);
        // Only a key that was not already held is marked for release next frame, so a tap on a key
        // held by KeyPress does not let it go.
        if (m_keysHeld.insert(e.name).second) m_keysTapped.insert(e.name);
        break;
    case InputEvent::Kind::KeyPress:
        m_keysDown.insert(e.name);
        m_keysHeld.insert(e.name);
        // A press after a tap in the same frame turns it into a hold; left in the tapped set, the
        // key would be released at the next frame.
        m_keysTapped.erase(e.name);
        break;
    case InputEvent::Kind::KeyUp:
        // m_keysDown is left alone, so a key pressed and let go within one frame still reads as
        // pressed for that frame.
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
    // m_held and m_position carry over between frames; only the edges are reset. This and the
    // release of tapped keys must come before new events, or a key tapped in two frames running
    // would still be held at the second tap and not be marked for release again.
    m_down = m_up = false;
    m_keysDown.clear();
    // A tapped key was let go at the end of the frame it went down in.
    for (const std::string& k : m_keysTapped) m_keysHeld.erase(k);
    m_keysTapped.clear();
    // The small margin lets an event meant for this frame's start through when rounding puts `now`
    // just below it. An event between frames waits for the next: with frames at 1.000 and 1.016,
    // one at 1.01 is applied at 1.016 and recorded with that time.
    while (m_scriptNext < m_script.size() && m_script[m_scriptNext].time <= now + 1e-7) {
        ScriptedEvent& se = m_script[m_scriptNext++];
        if (se.event.kind == InputEvent::Kind::Down || se.event.kind == InputEvent::Kind::Move ||
            se.event.kind == InputEvent::Kind::Up)
            se.event.pixel = canvasToPixel(se.canvas);
        // A script's own positions are recorded as written, so a re-recording replays bit for bit.
        if (m_recorder) m_recorder->event(now, se.event, se.canvas);
        if (se.event.kind != InputEvent::Kind::Shot) m_last = ScriptedEvent{now, se.event, se.canvas, se.line};
        apply(se.event);
    }
    std::vector<InputEvent> queue;
    // Swapping first means an event fed while these are applied, for instance from the shot
    // handler, waits for the next frame and does not disturb the loop.
    queue.swap(m_queue);
    for (const auto& e : queue) {
        if (m_recorder) m_recorder->event(now, e, pixelToCanvas(e.pixel));
        if (e.kind != InputEvent::Kind::Shot) m_last = ScriptedEvent{now, e, pixelToCanvas(e.pixel), 0};
        apply(e);
    }
}

} // namespace sm
