/*
 * Keeps events in memory and, while a file is open, also appends them as tab-separated lines of
 * game time, source and text. Recording needs no open file, and searches see only the events held
 * in memory.
 */
#include "platform/event_log.h"

#include "platform/time.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace sm {

EventLog& EventLog::instance() {
    static EventLog log;
    return log;
}

bool EventLog::open(const std::string& path, std::string& error) {
    // Dropping the previous file first means a failed open leaves no file and an empty path.
    close();
    m_file = std::fopen(path.c_str(), "a");
    if (!m_file) {
        error = "cannot write the event log " + path + ": " + std::strerror(errno);
        return false;
    }
    m_path = path;
    std::fprintf(m_file, "%.3f\tlaunch\tgame started\n", Time::timeAsDouble());
    std::fflush(m_file);
    return true;
}

void EventLog::close() {
    // The null check makes repeated closes harmless; recorded events stay in memory.
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
}

void EventLog::record(const std::string& source, const std::string& text) {
    std::string clean = text;
    // Tabs and line breaks would split the record: "a\tb\n" becomes "a b ".
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    LoggedEvent e{Time::timeAsDouble(), source, clean};
    if (m_file) {
        // One line per event, flushed at once: a crash loses at most the line being written.
        std::fprintf(m_file, "%.3f\t%s\t%s\n", e.gameTime, e.source.c_str(), e.text.c_str());
        std::fflush(m_file);
    }
    // Moved last, because the write above still reads e.
    m_events.push_back(std::move(e));
}

bool EventLog::contains(const std::string& needle) const {
    for (const auto& e : m_events)
        if (e.source.find(needle) != std::string::npos || e.text.find(needle) != std::string::npos) return true;
    return false;
}

bool EventLog::readFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the event log " + path + ": " + std::strerror(errno);
        return false;
    }
    // Lines are appended, so whatever the caller's list already held stays.
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return true;
}

} // namespace sm
