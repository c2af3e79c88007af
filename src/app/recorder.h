// --record FILE: every pointer and key event of a session, written as it happens in the --script
// format, so that `--script FILE --headless` plays the same session again. Comment lines name the
// run (seed, level, content, version, window size); a windowed run also writes each frame's length
// (`<seconds> dt <length>`), which a headless replay takes instead of its fixed 1/60 s, so every
// event lands on the same frame and the same physics step as it did live.
#pragma once

#include "platform/input.h"

#include <cstdio>
#include <string>

namespace app {

// A fingerprint of every file under the content folder (names and bytes), as 16 hex digits.
std::string contentFingerprint(const std::string& contentDir);
// One event as a script line says it after its time: "down 12 -40", "key escape".
std::string eventWords(const sm::InputEvent& e, sm::Vec2 canvas);

class ScriptRecorder final : public sm::InputRecorder {
public:
    ~ScriptRecorder() override;
    // Creates (or empties) `path`; false with `error` when it cannot be written.
    bool open(const std::string& path, std::string& error);
    // The comment lines that name the run; written once, before the first event.
    void writeHeader(uint64_t seed, int level, const std::string& content, int width, int height);

    void frame(double time, double delta) override;
    void event(double time, const sm::InputEvent& e, sm::Vec2 canvas) override;

private:
    void line(const std::string& text);
    std::FILE* m_file = nullptr;
    std::string m_path;
    bool m_failed = false;
};

} // namespace app
