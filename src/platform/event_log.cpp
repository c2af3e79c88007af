/*
 * Appends timestamped, tab-separated events to a text file and keeps the recorded ones in memory
 * for searching. An event goes from record() through write() to disk, and write() counts bytes so
 * that trimIfLarge() now and then cuts the file down to its newest lines. File output needs a
 * successful open() first; without one, record() still fills the in-memory list.
 */
#include "platform/event_log.h"

#include "platform/bounded_file.h"
#include "platform/log.h"
#include "platform/time.h"

#include <cerrno>
#include <cstring>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sm {

namespace {

std::string describeWriteError(int error) {
    return error == ENOSPC || error == EDQUOT ? std::string("disk full") : std::strerror(error);
}

} // namespace

EventLog& EventLog::instance() {
    static EventLog log;
    return log;
}

// Closes the current log first, so a failed open leaves no log open. `error` is set only on
// failure.
bool EventLog::open(const std::string& path, std::string& error) {
    close();
    // Without O_NONBLOCK a FIFO at the name would stop the launch until something reads it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
    struct stat st{};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // ENXIO: a FIFO that nothing reads.
        const bool special = fd >= 0 || errno == ENXIO;
        error = "cannot write the event log " + path + ": " + (special ? "not a regular file" : std::strerror(errno));
        if (fd >= 0) ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, O_APPEND);
    // From here the stream owns the descriptor; only if fdopen fails must it be closed by hand.
    m_file = ::fdopen(fd, "a");
    if (!m_file) {
        error = "cannot write the event log " + path + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    m_path = path;
    m_failed = false;
    m_sinceCheck = 0;
    // Needs m_file and m_path set, and runs before the launch line so that line lands in the file
    // that stays.
    trimIfLarge();
    write(Time::launchTimeAsDouble(), "launch", "game started");
    return true;
}

void EventLog::close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
    m_path.clear();
}

void EventLog::write(double gameTime, const std::string& source, const std::string& text) {
    if (!m_file) return;
    // One line per event, flushed at once: a crash loses at most the line being written.
    const int written = std::fprintf(m_file, "%.3f\t%s\t%s\n", gameTime, source.c_str(), text.c_str());
    if (written < 0 || std::fflush(m_file) != 0) {
        // Warns once per run of failures: m_failed mutes repeats until a write succeeds.
        if (!m_failed) log::warn("the event log " + m_path + " could not be written: " + describeWriteError(errno));
        m_failed = true;
        std::clearerr(m_file);
        return;
    }
    m_failed = false;
    // Counting bytes here spares a file status check on each event.
    m_sinceCheck += static_cast<std::uintmax_t>(written);
    if (m_sinceCheck >= kCheckEveryBytes) trimIfLarge();
}

// On failure it gives up and leaves a stream open, so logging goes on untrimmed.
void EventLog::trimIfLarge() {
    m_sinceCheck = 0;
    struct stat st{}, named{};
    if (!m_file || ::fstat(::fileno(m_file), &st) != 0) return;
    // Another game on the profile trimmed the log: go on in the file that now has its name.
    if (::stat(m_path.c_str(), &named) == 0 && (named.st_ino != st.st_ino || named.st_dev != st.st_dev) &&
        S_ISREG(named.st_mode)) {
        if (std::FILE* current = std::fopen(m_path.c_str(), "a")) {
            std::fclose(m_file);
            m_file = current;
            if (::fstat(::fileno(m_file), &st) != 0) return;
        }
    }
    if (static_cast<std::uintmax_t>(st.st_size) <= kMaxBytes) return;
    // The newest lines are kept, from the first whole line of the last kKeptBytes.
    const int in = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (in < 0) return;
    std::string tail(kKeptBytes, '\0');
    // With 1000 bytes and 400 kept, this reads from offset 600. kKeptBytes must not exceed
    // kMaxBytes, or the offset could turn negative.
    const ssize_t n = ::pread(in, tail.data(), tail.size(), st.st_size - static_cast<off_t>(kKeptBytes));
    ::close(in);
    if (n <= 0) return;
    tail.resize(static_cast<size_t>(n));
    const size_t start = tail.find('\n');
    // The first line is probably cut, so "ab\ncd\n" becomes "cd\n"; with no newline nothing is
    // kept.
    tail.erase(0, start == std::string::npos ? tail.size() : start + 1);
    // Written whole beside it and renamed over it, so a crash leaves the old log or the new one.
    const std::string temp = m_path + ".trim-tmp." + std::to_string(::getpid());
    std::FILE* out = std::fopen(temp.c_str(), "w");
    if (!out) return;
    const bool ok = std::fwrite(tail.data(), 1, tail.size(), out) == tail.size() && std::fflush(out) == 0;
    // fclose comes first so it runs even after a failed write, and the rename happens only once
    // all data is out.
    if (std::fclose(out) != 0 || !ok || std::rename(temp.c_str(), m_path.c_str()) != 0) {
        std::remove(temp.c_str());
        return;
    }
    // The old stream still points at the replaced file, so later events would miss the new one
    // without reopening by name.
    std::FILE* reopened = std::fopen(m_path.c_str(), "a");
    if (!reopened) return;
    std::fclose(m_file);
    m_file = reopened;
}

// Tabs and line breaks in `text` become spaces, keeping one event on one line; `source` is written
// as given.
void EventLog::record(const std::string& source, const std::string& text) {
    std::string clean = text;
    for (char& c : clean)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    LoggedEvent e{Time::launchTimeAsDouble(), source, clean};
    write(e.gameTime, e.source, e.text);
    m_events.push_back(std::move(e));
}

// Searches only events recorded by this process, not the file or the launch line open() writes.
bool EventLog::contains(const std::string& needle) const {
    for (const auto& e : m_events)
        if (e.source.find(needle) != std::string::npos || e.text.find(needle) != std::string::npos) return true;
    return false;
}

// Appends to `lines` without clearing it, and sets `error` only for FileRead::failed.
FileRead EventLog::readFile(const std::string& path, std::vector<std::string>& lines, std::string& error) {
    std::string text, reason;
    const FileRead status = readBoundedFile(path, kMaxReadBytes, text, reason);
    if (status == FileRead::failed) error = "cannot read the event log " + path + ": " + reason;
    if (status != FileRead::ok) return status;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return status;
}

} // namespace sm
