/*
 * Keeps a schedule of timed messages in memory, mirrors it to a JSON file and shows each one once
 * its time has come. initialize() loads the file, shows what fell due while the program was not
 * running, and arms a repeating check that calls showDue(). When schedule(), cancelAll() or
 * showDue() changes m_scheduled it then calls writeSchedule(), so the file follows the map.
 * Loading goes through parseSchedule(), which accepts a whole document or nothing. The next id is
 * saved with the entries, so ids go on rising across launches.
 */
#include "services/local_notifications.h"

#include <nlohmann/json.hpp>

#include "platform/bounded_file.h"
#include "platform/log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <unistd.h>

namespace sm::services {

namespace {

constexpr const char* kSource = "notifications";

// Sends one line to both the warning log and the event log. It is used when the schedule file
// cannot be loaded or saved, neither of which stops the service.
void reportError(const std::string& line) {
    log::warn(line);
    record(kSource, line);
}

// An id from the file: a whole number from 1 to the largest int, or nothing.
std::optional<int> readId(const nlohmann::json& value) {
    if (!value.is_number_integer()) return std::nullopt;
    // The JSON parser stores a non-negative whole number as unsigned and a negative one as signed.
    // Each is compared in its own 64-bit type before the cast to int, so 4294967297 is refused
    // instead of wrapping to 1.
    if (value.is_number_unsigned()) {
        const auto id = value.get<std::uint64_t>();
        return id <= static_cast<std::uint64_t>(INT_MAX) && id > 0 ? std::optional<int>(static_cast<int>(id))
                                                                   : std::nullopt;
    }
    const auto id = value.get<std::int64_t>();
    return id > 0 && id <= INT_MAX ? std::optional<int>(static_cast<int>(id)) : std::nullopt;
}

// A fire time from the file: whole Unix seconds from 0 to kLatestFireTime, or nothing (a number
// beyond a 64-bit integer, a fraction, a string).
std::optional<std::int64_t> readFireTime(const nlohmann::json& value) {
    // is_number_integer() is true for unsigned values too, so the unsigned case is taken first; a
    // value above the signed 64-bit maximum would turn negative if read as int64_t. Zero passes
    // here, while readId() refuses it.
    if (value.is_number_unsigned()) {
        const auto t = value.get<std::uint64_t>();
        return t <= static_cast<std::uint64_t>(LocalNotifications::kLatestFireTime)
                   ? std::optional<std::int64_t>(static_cast<std::int64_t>(t))
                   : std::nullopt;
    }
    if (!value.is_number_integer()) return std::nullopt;
    const auto t = value.get<std::int64_t>();
    return t >= 0 && t <= LocalNotifications::kLatestFireTime ? std::optional<std::int64_t>(t) : std::nullopt;
}

// The id after `id`, held at the largest int; takeId() looks for a free one from there.
int after(int id) {
    // Adding 1 to INT_MAX would be signed overflow, which is undefined behaviour.
    return id < INT_MAX ? id + 1 : INT_MAX;
}

// A free name "<file>.damaged-YYYYMMDD-HHMMSS[-n]" for a schedule being kept aside.
std::string asideNameFor(const std::string& file) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &parts);
    const std::string stem = file + ".damaged-" + stamp;
    std::string name = stem;
    std::error_code ec;
    // The first name has no number; if it is taken, as when two files are set aside within one
    // second, -2 is tried, then -3. This form of exists() does not throw, and a failed lookup ends
    // the loop as if the name were free.
    for (int n = 2; std::filesystem::exists(name, ec); ++n)
        name = stem + "-" + std::to_string(n);
    return name;
}

} // namespace

std::int64_t systemUnixNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

LocalNotifications::LocalNotifications(std::string schedulePath, double checkSeconds, bool failToStart,
                                       DesktopLauncher* launcher, std::function<std::int64_t()> unixNow)
    : m_path(std::move(schedulePath)), m_checkSeconds(checkSeconds), m_failToStart(failToStart),
      m_launcher(launcher), m_unixNow(std::move(unixNow)) {}

bool LocalNotifications::initialize() {
    bool started;
    // When beginInitialise() returns false, `started` is the answer for the caller and nothing
    // below runs, so no file is read and no check is armed.
    if (!beginInitialise(kSource, m_initialized, m_failToStart, started)) return started;
    // The file has to be read before anything saves, because writeSchedule() would replace it with
    // the still empty map.
    readSchedule();
    // Counted before showDue(), so notifications that are already due are included.
    record(kSource, "initialised (" + std::to_string(m_scheduled.size()) + " scheduled)");
    showDue();
    armCheck();
    return true;
}

void LocalNotifications::armCheck() {
    if (m_checkSeconds <= 0) return;
    // Each run posts the next one after showing what is due, which keeps a single check waiting at
    // a time. A notification can be late by up to one interval: with 30 seconds between checks,
    // one due just after a check waits almost 30.
    m_calls.post(
        [this] {
            showDue();
            armCheck();
        },
        m_checkSeconds);
}

void LocalNotifications::registerChannel(const NotificationChannel& channel) {
    if (!m_initialized) {
        record(kSource, "channel " + channel.id + " dropped: not started");
        return;
    }
    // Channels are not written to the schedule file, so they must be registered again after each
    // start before schedule() accepts anything on them. Entries loaded from the file are not
    // checked against this map.
    m_channels[channel.id] = channel;
    record(kSource, "channel " + channel.id + " registered (" + channel.name + ")");
}

int LocalNotifications::schedule(const Notification& notification) {
    const std::string what =
        "schedule \"" + notification.title + "\" at " + std::to_string(notification.fireTime);
    if (!m_initialized) {
        record(kSource, what + " dropped: not started");
        return 0;
    }
    if (m_channels.find(notification.channelId) == m_channels.end()) {
        record(kSource, what + " refused: channel " + notification.channelId + " not registered");
        return 0;
    }
    Notification entry = notification;
    // A positive id from the caller is kept and replaces any entry that holds it; zero or a
    // negative id asks for a new one.
    if (entry.id <= 0) entry.id = takeId();
    // Raised before the save, so the file holds the new value. If m_nextId is 3 and the caller
    // brings id 7, it becomes 8; an id below it changes nothing.
    m_nextId = std::max(m_nextId, after(entry.id));
    m_scheduled[entry.id] = entry;
    record(kSource, what + " as " + std::to_string(entry.id));
    writeSchedule();
    return entry.id;
}

// m_nextId stays above each held id until it reaches INT_MAX, so the first lookup normally
// answers. Later, with 1, 2 and INT_MAX held, the search returns 3.
int LocalNotifications::takeId() {
    if (m_scheduled.find(m_nextId) == m_scheduled.end()) return m_nextId;
    // Only once the ids have run up to the largest int: the lowest one no notification holds.
    int id = 1;
    while (m_scheduled.find(id) != m_scheduled.end() && id < INT_MAX)
        ++id;
    return id;
}

void LocalNotifications::cancelAllDisplayed() {
    if (!m_initialized) {
        record(kSource, "cancel all displayed dropped: not started");
        return;
    }
    // Desktop notifications expire on their own; what is cleared here is the record of them.
    record(kSource, "cancel all displayed (" + std::to_string(m_displayed.size()) + ")");
    // The displayed ids are not part of the saved file, so no save is needed here.
    m_displayed.clear();
}

void LocalNotifications::cancelAll() {
    if (!m_initialized) {
        record(kSource, "cancel all dropped: not started");
        return;
    }
    record(kSource, "cancel all (" + std::to_string(m_scheduled.size()) + " scheduled, " +
                        std::to_string(m_displayed.size()) + " displayed)");
    // m_nextId is left as it is, so takeId() does not go back to earlier ids. Saving the empty
    // schedule below keeps the old entries from returning at the next start.
    m_scheduled.clear();
    m_displayed.clear();
    writeSchedule();
}

std::vector<Notification> LocalNotifications::scheduled() const {
    std::vector<Notification> list;
    for (const auto& [id, notification] : m_scheduled)
        list.push_back(notification);
    // The map is walked in id order and the stable sort keeps that order for equal times: id 2 at
    // 500, id 5 at 100 and id 7 at 100 come out as 5, 7, 2.
    std::stable_sort(list.begin(), list.end(),
                     [](const Notification& a, const Notification& b) { return a.fireTime < b.fireTime; });
    return list;
}

void LocalNotifications::showDue() {
    if (!m_initialized) return;
    // Read once, so all entries are compared with the same moment.
    const std::int64_t now = m_unixNow();
    std::vector<Notification> due;
    // scheduled() returns a sorted copy, so `due` is earliest first and the map can be changed
    // afterwards. A fire time equal to now counts as due.
    for (const Notification& notification : scheduled())
        if (notification.fireTime <= now) due.push_back(notification);
    // Leaving here keeps the repeating check from rewriting the file when nothing has changed.
    if (due.empty()) return;
    for (const Notification& notification : due) {
        m_scheduled.erase(notification.id);
        m_displayed.push_back(notification.id);
    }
    // Saved before showing, so a notifier that hangs or a crash cannot show the same one twice.
    writeSchedule();
    for (const Notification& notification : due)
        show(notification);
}

void LocalNotifications::show(const Notification& notification) {
    const std::string what =
        "notification " + std::to_string(notification.id) + " \"" + notification.title + "\"";
    // Once a notifier is set its answer is final: a failure is recorded and the launcher is not
    // tried.
    if (m_notifier) {
        std::string error;
        if (m_notifier->show(notification.title, notification.text, error))
            record(kSource, what + " shown on the desktop");
        else
            record(kSource, what + " due (not shown on the desktop: " + error + ")");
        return;
    }
    if (!m_launcher) {
        record(kSource, what + " due (no desktop notifier)");
        return;
    }
    // "--" ends the options, so a title or text starting with '-' is shown as written.
    switch (m_launcher->launch(
        {"notify-send", "--app-name=Sketchmobile", "--", notification.title, notification.text})) {
    case LaunchResult::started:
        record(kSource, what + " shown on the desktop");
        break;
    case LaunchResult::toolMissing:
        record(kSource, what + " due (no desktop notifier)");
        break;
    case LaunchResult::failed:
        record(kSource, what + " due: the desktop notifier could not be started");
        break;
    }
}

bool LocalNotifications::parseSchedule(const std::string& text, std::map<int, Notification>& out, int& nextId,
                                       std::string& error) {
    std::map<int, Notification> read;
    int next = 1;
    // A syntax error, a missing key (at() throws) and a failed check below all end in the one
    // catch block. Results stay in local variables until the last entry has passed, so a failure
    // leaves the caller's map and next id untouched.
    try {
        const nlohmann::json document = nlohmann::json::parse(text);
        if (!document.is_object()) throw std::runtime_error("expected an object");
        const std::optional<int> given = readId(document.at("next_id"));
        if (!given)
            throw std::runtime_error("\"next_id\" is not a whole number from 1 to " + std::to_string(INT_MAX));
        next = *given;
        const nlohmann::json& list = document.at("scheduled");
        if (!list.is_array()) throw std::runtime_error("\"scheduled\" is not a list");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const nlohmann::json& item = list[i];
            const std::string where = "entry " + std::to_string(i) + ": ";
            if (!item.is_object()) throw std::runtime_error(where + "expected an object");
            Notification notification;
            // readId() gives nothing for a bad value; 0 can stand for that because no valid id is
            // below 1.
            notification.id = readId(item.at("id")).value_or(0);
            if (notification.id <= 0) throw std::runtime_error(where + "bad id");
            // Pairs each JSON key with the member it fills, so the three strings share one check
            // and one error text.
            for (const auto& [key, field] : {std::pair{"channel", &notification.channelId},
                                             std::pair{"title", &notification.title}, std::pair{"text", &notification.text}}) {
                const nlohmann::json& value = item.at(key);
                if (!value.is_string()) throw std::runtime_error(where + "\"" + key + "\" is not a string");
                *field = value.get<std::string>();
            }
            const std::optional<std::int64_t> fireTime = readFireTime(item.at("fire_time"));
            if (!fireTime)
                throw std::runtime_error(where + "\"fire_time\" is not a whole number of Unix seconds from 0 to " +
                                         std::to_string(kLatestFireTime));
            notification.fireTime = *fireTime;
            // When two entries carry the same id, the later one replaces the earlier.
            read[notification.id] = notification;
            // The saved next id may be too low for the entries: with next_id 3 and an entry 9,
            // `next` becomes 10.
            next = std::max(next, after(notification.id));
        }
    } catch (const std::exception& e) {
        error = errorText(e);
        return false;
    }
    out = std::move(read);
    nextId = std::max(1, next);
    return true;
}

void LocalNotifications::readSchedule() {
    m_scheduled.clear();
    if (m_path.empty()) return;
    std::string text, problem;
    const FileRead status = readBoundedFile(m_path, kMaxScheduleBytes, text, problem);
    if (status == FileRead::missing) return; // first launch: nothing saved yet
    std::map<int, Notification> read;
    int nextId = 1;
    if (status == FileRead::ok && parseSchedule(text, read, nextId, problem)) {
        m_scheduled = std::move(read);
        m_nextId = nextId;
        return;
    }
    // Kept aside as it was found, so the next save does not overwrite what it held.
    const std::string aside = asideNameFor(m_path);
    std::error_code ec;
    // The form with an error code does not throw, so a failed rename only changes the report and
    // the start goes on with an empty schedule.
    std::filesystem::rename(m_path, aside, ec);
    reportError("notification schedule " + m_path + (status == FileRead::ok ? " is corrupt" : " cannot be read") +
                ", starting empty: " + problem +
                (ec ? "; it could not be kept aside: " + ec.message() : "; kept aside as " + aside));
}

bool LocalNotifications::writeSchedule() {
    // Without a path the schedule lives in memory only, which counts as success.
    if (m_path.empty()) return true;
    nlohmann::json list = nlohmann::json::array();
    for (const Notification& notification : scheduled()) {
        list.push_back({{"id", notification.id},
                        {"channel", notification.channelId},
                        {"title", notification.title},
                        {"text", notification.text},
                        {"fire_time", notification.fireTime}});
    }
    const std::string text = nlohmann::json{{"next_id", m_nextId}, {"scheduled", list}}.dump(2) + "\n";

    // Written beside the real file and renamed over it, so a crash mid-write leaves the old
    // schedule or the new one, never half of one.
    const std::filesystem::path target(m_path);
    std::error_code ignored;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
    // The process id keeps two running copies from writing to one temporary file. It sits in the
    // target's directory because rename() cannot cross file systems.
    const std::string temp = m_path + ".tmp." + std::to_string(::getpid());
    std::FILE* file = std::fopen(temp.c_str(), "wb");
    if (!file) {
        reportError("notification schedule " + m_path + " not saved: " + std::strerror(errno));
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // `ok` comes last in these conditions so that flush, sync and close still run after an earlier
    // step has failed.
    ok = std::fflush(file) == 0 && ok;
    // The data must be on disk before the rename, or a power loss could leave the real name on an
    // incomplete file. fsync() covers only what fflush() has already passed to the system.
    ok = ::fsync(::fileno(file)) == 0 && ok;
    const int savedErrno = errno;
    ok = std::fclose(file) == 0 && ok;
    if (ok && std::rename(temp.c_str(), m_path.c_str()) == 0) return true;
    reportError("notification schedule " + m_path + " not saved: " + std::strerror(ok ? errno : savedErrno));
    // Reached after a failed write or a failed rename; the previous schedule file is still in
    // place.
    std::remove(temp.c_str());
    return false;
}

} // namespace sm::services
