// The service event log: one append-only text file beside the profile, one event a line, each with
// the game time. Every service call and outcome is recorded here, as are scene loads and
// activations, so a person or a test can see exactly what the game asked of its services. The file
// is kept to a bounded size: past kMaxBytes the oldest lines go, and the newest kKeptBytes stay.
#pragma once

#include "platform/bounded_file.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace sm {

struct LoggedEvent {
    double gameTime = 0;  // seconds of game time since launch
    std::string source;   // "scene", "ads", "analytics", ...
    std::string text;     // the event, free text without tabs or newlines
};

class EventLog {
public:
    static EventLog& instance();

    // Starts appending to `path` (created when missing); a line marks the new launch.
    // Returns false with `error` set when the file cannot be opened for appending.
    bool open(const std::string& path, std::string& error);
    // Stops writing to a file; events are still kept in memory.
    void close();
    bool isOpen() const { return m_file != nullptr; }
    const std::string& path() const { return m_path; }

    // Records one event at the current game time. Tabs and newlines in the text become spaces.
    void record(const std::string& source, const std::string& text);
    // Events recorded since launch (or the last clear), oldest first.
    const std::vector<LoggedEvent>& events() const { return m_events; }
    // Whether any event of this launch has `needle` in its source or text.
    bool contains(const std::string& needle) const;
    void clear() { m_events.clear(); }

    static constexpr std::uintmax_t kMaxBytes = 4u << 20;
    static constexpr std::uintmax_t kKeptBytes = 2u << 20;
    // How much this process writes between looks at the file's size.
    static constexpr std::uintmax_t kCheckEveryBytes = 64u << 10;
    // A log to print is a regular file of at most this size (a bounded log is far smaller).
    static constexpr std::uintmax_t kMaxReadBytes = 16u << 20;

    // Reads a log file for printing: the lines, oldest first. `failed` with `error` (one line)
    // when it cannot be read; `missing` when there is none.
    static FileRead readFile(const std::string& path, std::vector<std::string>& lines, std::string& error);
    // Log path kept beside a profile path.
    static std::string pathBeside(const std::string& profilePath) { return profilePath + ".events"; }

private:
    void write(double gameTime, const std::string& source, const std::string& text);
    // Past kMaxBytes, keeps the newest kKeptBytes (whole lines) and goes on appending to them; a log
    // another game trimmed meanwhile is taken up again under its name.
    void trimIfLarge();

    std::FILE* m_file = nullptr;
    bool m_failed = false;          // the last write failed (warned once until one succeeds)
    std::uintmax_t m_sinceCheck = 0; // bytes written since the size was last looked at
    std::string m_path;
    std::vector<LoggedEvent> m_events;
};

} // namespace sm
