// Pointer and keyboard input for one frame. Positions are in pixels with y up from the bottom of the
// screen. Platform backends (the window) and input scripts feed events; the engine applies the
// queued events at the start of each frame.
#pragma once

#include "platform/math.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace sm {

struct InputEvent {
    // Key: a key pressed and let go within one frame (scripts); KeyPress / KeyUp: a key going down and
    // staying down until its KeyUp (windows, and scripts' keydown / keyup).
    enum class Kind { Down, Move, Up, Key, Shot, KeyPress, KeyUp };
    Kind kind = Kind::Move;
    Vec2 pixel{0};    // Down / Move / Up
    std::string name; // Key: key name; Shot: file path
};

// A scripted event at a game time.
struct ScriptedEvent {
    double time = 0;
    InputEvent event;
    Vec2 canvas{0}; // the position as written, in canvas units
    int line = 0;
};

// What a script says about the run it was recorded from, in its `# key value` comment lines
// (`# seed 42`, `# level 1`, `# content 9f2c...`, `# version 0.1.0`, `# size 720x1280`).
struct ScriptHeader {
    std::optional<uint64_t> seed;
    std::optional<int> level;
    std::string content, version, size;
};

// Receives every event as it is applied, and every frame's length, to write a recording.
class InputRecorder {
public:
    virtual ~InputRecorder() = default;
    // A frame begins at game time `time` and lasts `delta` seconds.
    virtual void frame(double time, double delta) = 0;
    // An event applied at the start of the frame at `time`; `canvas` is its position in canvas units.
    virtual void event(double time, const InputEvent& e, Vec2 canvas) = 0;
};

class Input {
public:
    // Pointer position in pixels (y up from the bottom).
    Vec2 pointerPosition() const { return m_position; }
    // Pressed during this frame / held now / released during this frame.
    bool pointerDown() const { return m_down; }
    bool pointerHeld() const { return m_held; }
    bool pointerUp() const { return m_up; }
    // Key pressed during this frame, by name ("space", "escape", "a", "left", ...).
    bool keyDown(const std::string& name) const { return m_keysDown.count(name) != 0; }
    // Key down now (pressed this frame or earlier and not let go yet).
    bool keyHeld(const std::string& name) const { return m_keysHeld.count(name) != 0; }

    // Screen size in pixels.
    int screenWidth() const { return m_width; }
    int screenHeight() const { return m_height; }
    void setScreenSize(int width, int height);

    // The shared pointer mapping: pixels to the 720 x 1280 canvas (origin at the centre, y up),
    // scaled by the smaller of width / 720 and height / 1280, and its inverse for scripts.
    Vec2 pixelToCanvas(Vec2 pixel) const;
    Vec2 canvasToPixel(Vec2 canvas) const;

    // Queues an event for the next frame (window backends).
    void feed(InputEvent event) { m_queue.push_back(std::move(event)); }

    // Reads an input script: one event a line, `<seconds> down|move|up <x> <y>`, `<seconds> key
    // <name>` (a tap), `<seconds> keydown|keyup <name>` (a hold), `<seconds> shot <file.png>`, times
    // in game seconds since launch, x and y in canvas
    // units. Blank lines and lines starting with # are skipped. False with `error` naming the line.
    // The script must be a regular file of at most 16 MB; times run from 0 to kMaxScriptSeconds.
    // A script starting with a UTF-8 byte-order mark reads as one without. A shot names a plain
    // file name (isShotName).
    bool loadScript(const std::string& path, std::string& error);
    // The one-word key name a window event gives and scripts use: the display name lowercased,
    // spaces and control characters as '_' ("Left Ctrl" is "left_ctrl"), "unknown" for none.
    static std::string keyToken(const std::string& displayName);
    // Whether a shot's name is a plain file name: not empty, no folder part, no control
    // characters, at most 255 bytes; false with `why` ("holds a control character; ...").
    static bool isShotName(const std::string& name, std::string& why);
    static constexpr double kMaxScriptSeconds = 3600;
    bool parseScript(const std::string& text, const std::string& sourceName, std::string& error);
    bool hasScript() const { return !m_script.empty(); }
    // Whether the script asks for any screenshot.
    bool hasShots() const {
        for (const auto& e : m_script)
            if (e.event.kind == InputEvent::Kind::Shot) return true;
        return false;
    }
    // The names of the script's shots, in order, with their lines.
    std::vector<std::pair<std::string, int>> shotNames() const {
        std::vector<std::pair<std::string, int>> names;
        for (const auto& e : m_script)
            if (e.event.kind == InputEvent::Kind::Shot) names.emplace_back(e.event.name, e.line);
        return names;
    }
    // Game time of the last scripted event or frame length (0 without a script).
    double scriptEnd() const {
        const double e = m_script.empty() ? 0 : m_script.back().time;
        return m_deltas.empty() ? e : std::max(e, m_deltas.back().first);
    }
    // The run a recorded script came from, as its comment lines say.
    const ScriptHeader& scriptHeader() const { return m_header; }
    // A recording of a windowed run gives each frame's length (`<seconds> dt <length>` lines); a
    // headless replay takes the frame that begins at `now` from there. Empty: no length given.
    std::optional<double> scriptedDelta(double now);
    // Every applied event and frame length go to `recorder` (nullptr: none); not owned.
    void setRecorder(InputRecorder* recorder) { m_recorder = recorder; }
    // Engine: a frame begins at `now` and lasts `delta` (for the recorder).
    void noteFrame(double now, double delta) {
        if (m_recorder) m_recorder->frame(now, delta);
    }
    // Screenshot requests from scripts go here; without a handler they are logged and skipped.
    void setShotHandler(std::function<void(const std::string&)> handler) { m_shotHandler = std::move(handler); }

    // Engine: applies scripted events due at `now` and the queued events.
    void beginFrame(double now);

    // The last pointer or key event applied (screenshots aside), with its game time and canvas
    // position; empty before the first.
    const std::optional<ScriptedEvent>& lastEvent() const { return m_last; }

private:
    void apply(const InputEvent& e);

    Vec2 m_position{0};
    bool m_down = false, m_held = false, m_up = false;
    std::set<std::string> m_keysDown, m_keysHeld, m_keysTapped;
    int m_width = 720, m_height = 1280;
    std::vector<InputEvent> m_queue;
    std::vector<ScriptedEvent> m_script;
    size_t m_scriptNext = 0;
    std::vector<std::pair<double, double>> m_deltas; // frame start, frame length
    size_t m_deltaNext = 0;
    ScriptHeader m_header;
    InputRecorder* m_recorder = nullptr;
    std::optional<ScriptedEvent> m_last;
    std::function<void(const std::string&)> m_shotHandler;
};

} // namespace sm
