/*
 * Writes a play session to a text file line by line, and hashes a content folder so that a run can
 * name the content it used. A recorder is opened first, then given its header, then fed frames and
 * events. Whatever these write goes through line(), which does nothing before a successful open or
 * after a failed write. Times and positions are printed with enough digits to read back as the
 * same values.
 */
#include "app/recorder.h"

#include "platform/content.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace app {

namespace fs = std::filesystem;

std::string contentFingerprint(const std::string& contentDir) {
    // The files the loader can read, sub-folders reached through links included.
    std::vector<fs::path> files;
    sm::Content::listFiles(contentDir, files);
    // FNV-1a over each file's name relative to the folder and its bytes.
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            h ^= static_cast<unsigned char>(p[i]);
            h *= 1099511628211ull;
        }
    };
    std::vector<char> buf(1 << 16);
    for (const fs::path& f : files) {
        const std::string rel = f.lexically_relative(contentDir).generic_string();
        // The extra byte is the name's closing zero, which keeps name and contents apart: file "a"
        // holding "bc" feeds in other bytes than "ab" holding "c".
        mix(rel.data(), rel.size() + 1);
        std::ifstream in(f, std::ios::binary);
        // The last read comes up short and ends the loop, but gcount still covers its bytes: 70000
        // bytes go in as 65536, then 4464. A file that cannot be opened adds only its name.
        while (in) {
            in.read(buf.data(), static_cast<std::streamsize>(buf.size()));
            mix(buf.data(), static_cast<size_t>(in.gcount()));
        }
    }
    char out[17];
    std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(h));
    return out;
}

ScriptRecorder::~ScriptRecorder() {
    if (m_file) std::fclose(m_file);
}

bool ScriptRecorder::open(const std::string& path, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        error = "cannot record to " + path + ": it is a folder";
        return false;
    }
    // Mode "w" empties an existing file at once, so a check with protectedFileAt has to come
    // before this call.
    m_file = std::fopen(path.c_str(), "w");
    if (!m_file) {
        error = "cannot record to " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    return true;
}

void ScriptRecorder::writeHeader(uint64_t seed, int level, const std::string& content, int width, int height) {
    line("# sketchmobile recording: play it again with --headless --script " + m_path);
    line("# version " SKETCHMOBILE_VERSION);
    line("# seed " + std::to_string(seed));
    line("# level " + std::to_string(level));
    line("# content " + content);
    line("# size " + std::to_string(width) + "x" + std::to_string(height));
}

void ScriptRecorder::frame(double time, double delta) {
    // Headless frames all last 1/60 s; only other lengths need saying.
    if (delta == 1.0 / 60.0) return;
    char buf[96];
    // Seventeen significant digits bring a double back exactly.
    std::snprintf(buf, sizeof buf, "%.17g dt %.17g", time, delta);
    line(buf);
}

// Only the pointer kinds use the canvas position; the others carry a name. StallCheck words its
// last input with this too.
std::string eventWords(const sm::InputEvent& e, sm::Vec2 canvas) {
    char buf[64];
    switch (e.kind) {
    case sm::InputEvent::Kind::Down:
    case sm::InputEvent::Kind::Move:
    case sm::InputEvent::Kind::Up: {
        const char* verb = e.kind == sm::InputEvent::Kind::Down ? "down" : e.kind == sm::InputEvent::Kind::Up ? "up" : "move";
        // Nine significant digits give every float back exactly.
        std::snprintf(buf, sizeof buf, "%s %.9g %.9g", verb, static_cast<double>(canvas.x), static_cast<double>(canvas.y));
        return buf;
    }
    case sm::InputEvent::Kind::Key: return "key " + e.name;
    case sm::InputEvent::Kind::KeyPress: return "keydown " + e.name;
    case sm::InputEvent::Kind::KeyUp: return "keyup " + e.name;
    case sm::InputEvent::Kind::Shot: return "shot " + e.name;
    }
    return {};
}

void ScriptRecorder::event(double time, const sm::InputEvent& e, sm::Vec2 canvas) {
    char buf[32];
    // A Down at (12, -40) at 1.5 s becomes "1.5 down 12 -40".
    std::snprintf(buf, sizeof buf, "%.17g ", time);
    line(buf + eventWords(e, canvas));
}

void ScriptRecorder::line(const std::string& text) {
    // After one failure all later lines are dropped, so the recording ends there instead of going
    // on with a gap, and the error is logged once.
    if (!m_file || m_failed) return;
    // Each line reaches the file at once: a crash or a kill leaves every event up to the last.
    if (std::fputs(text.c_str(), m_file) < 0 || std::fputc('\n', m_file) == EOF || std::fflush(m_file) != 0) {
        m_failed = true;
        sm::log::error("the recording " + m_path + " could not be written: " + std::strerror(errno) +
                       "; recording stops here");
    }
}

} // namespace app
