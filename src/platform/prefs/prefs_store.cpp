#include "platform/prefs/prefs_store.h"

#include "platform/log.h"
#include "platform/numbers.h"
#include "platform/prefs/page_storage.h"
#include "platform/time.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm {
namespace {

// SQLite's message for the last failure; a full disk, which SQLite may report as an I/O error,
// says "disk full".
std::string sqliteMessage(sqlite3* db, int rc = SQLITE_OK) {
    const int code = db != nullptr ? sqlite3_errcode(db) : rc;
    const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
    if ((code & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_FULL || system == ENOSPC || system == EDQUOT)
        return "disk full";
    return db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
}

PrefsStore* g_current = nullptr;

constexpr const char* kMemoryPath = ":memory:";
constexpr int kBusyTimeoutMs = 1000;
// How long the thread that saves kept writes waits on the lock at each try, and between tries.
constexpr int kSaverBusyMs = 50;
constexpr auto kSaverPause = std::chrono::milliseconds(20);
// How long close() lets it go on trying before the kept writes are given up.
constexpr auto kSaverLastChance = std::chrono::seconds(2);
// The longest file name most file systems take.
constexpr std::size_t kNameMax = 255;
// Stamped into every profile's header ("SkMb"), so a database some other program keeps at the
// profile's name is never mistaken for one and written into.
constexpr int kApplicationId = 0x536B4D62;
// How long a launch waits for another one on the same profile to finish opening it.
constexpr int kOpenLockWaitMs = 5000;

// The CHECK keeps each value's storage class in step with its kind, so readers can trust it.
constexpr const char* kCreateTable = "CREATE TABLE IF NOT EXISTS prefs ("
                                     " key TEXT PRIMARY KEY NOT NULL,"
                                     " kind TEXT NOT NULL,"
                                     " value NOT NULL,"
                                     " CHECK ((kind = 'int' AND typeof(value) = 'integer')"
                                     "     OR (kind = 'float' AND typeof(value) = 'real')"
                                     "     OR (kind = 'string' AND typeof(value) = 'text'))"
                                     ") WITHOUT ROWID";

std::string backupPathOf(const std::string& path) {
    return path + ".backup";
}
std::string backupTempPathOf(const std::string& path) {
    return path + ".backup-tmp";
}
// The replacement a repair puts in place of a damaged profile. It appears under this name only once
// it is complete, so finding it at launch means a repair was decided and must be finished.
std::string restoreTempPathOf(const std::string& path) {
    return path + ".restore-tmp";
}
std::string restorePartialPathOf(const std::string& path) {
    return path + ".restore-partial";
}
std::string lockPathOf(const std::string& path) {
    return path + ".lock";
}

bool isDamageCode(int rc) {
    const int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string oneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r' || c == '\t') c = ' ';
    }
    return text;
}

std::string formatLocalTime(std::time_t t, const char* format) {
    std::tm parts{};
    localtime_r(&t, &parts);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, format, &parts);
    return std::string(text, n);
}

std::string formatFloat(float value) {
    return formatFloatingPoint(value);
}

// Resets a statement and drops its bindings when a use of it ends, whichever way it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~StatementUse() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* m_stmt;
};

void bindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
}

// A text column as stored, embedded NULs included.
std::string columnBytes(sqlite3_stmt* stmt, int column) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(stmt, column));
    return bytes != nullptr ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column)))
                            : std::string();
}

// A value as the dump shows it: ints whole (all 64 bits another program may have stored), floats in
// their shortest exact form, strings as stored.
std::string valueText(sqlite3_stmt* stmt, int column, PrefsStore::Kind kind) {
    switch (kind) {
    case PrefsStore::Kind::Int:
        return std::to_string(sqlite3_column_int64(stmt, column));
    case PrefsStore::Kind::Float:
        return formatFloat(static_cast<float>(sqlite3_column_double(stmt, column)));
    case PrefsStore::Kind::String:
        return columnBytes(stmt, column);
    }
    return {};
}

bool readKind(sqlite3_stmt* stmt, int column, PrefsStore::Kind& kind) {
    const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    if (name == nullptr) return false;
    for (PrefsStore::Kind k : {PrefsStore::Kind::Int, PrefsStore::Kind::Float, PrefsStore::Kind::String}) {
        if (std::strcmp(name, PrefsStore::kindName(k)) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Runs one statement that returns at most one interesting row, e.g. a pragma.
int execute(sqlite3* db, const char* sql, std::string* firstColumn = nullptr) {
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW && firstColumn != nullptr) {
        const unsigned char* text = sqlite3_column_text(stmt, 0);
        *firstColumn = text != nullptr ? reinterpret_cast<const char*>(text) : "";
    }
    while (rc == SQLITE_ROW)
        rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// "ok", or the first problem quick_check found, or the error that stopped it.
struct QuickCheck {
    int rc = SQLITE_OK;
    std::string verdict;
    bool passed() const { return rc == SQLITE_OK && verdict == "ok"; }
};

QuickCheck runQuickCheck(sqlite3* db) {
    QuickCheck check;
    sqlite3_stmt* stmt = nullptr;
    check.rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &stmt, nullptr);
    if (check.rc != SQLITE_OK) return check;
    if ((check.rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        check.verdict = text != nullptr ? text : "";
        // The first problem comes after a "*** in database main ***" heading line; it is enough to name.
        if (check.verdict.rfind("***", 0) == 0) check.verdict.erase(0, check.verdict.find('\n') + 1);
        check.verdict.erase(std::min(check.verdict.find('\n'), check.verdict.size()));
        check.rc = SQLITE_DONE;
    }
    sqlite3_finalize(stmt);
    if (check.rc == SQLITE_DONE) check.rc = SQLITE_OK;
    return check;
}

// What the file's header and schema say it is: one of our profiles (stamped, or unstamped and
// holding nothing but the profile table: a profile from before the stamp, or a new file), or some
// other program's database.
struct Identity {
    bool readable = false;
    bool ours = false;
    bool stamped = false;
    bool hasTable = false;
    std::string why; // for a foreign database, what gave it away
};

Identity identify(sqlite3* db) {
    Identity id;
    std::string appId;
    if (execute(db, "PRAGMA application_id", &appId) != SQLITE_OK) return id;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT type, name FROM sqlite_schema", -1, &stmt, nullptr) != SQLITE_OK)
        return id;
    bool others = false;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        const auto* name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
        if (type != nullptr && name != nullptr && std::strcmp(type, "table") == 0 &&
            std::strcmp(name, "prefs") == 0)
            id.hasTable = true;
        else
            others = true;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return id;
    id.readable = true;
    const long long stamp = std::atoll(appId.c_str());
    id.stamped = stamp == kApplicationId;
    if (stamp != 0 && !id.stamped) {
        id.why = "not a profile: another program's database (application id " + appId + ")";
    } else if (!id.stamped && others) {
        id.why = "not a profile: another program's database (it holds other tables)";
    } else {
        id.ours = true;
    }
    return id;
}

// Whether a copy taken by an earlier launch is whole and holds a profile table we can read.
bool isUsableCopy(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    bool usable = false;
    if (rc != SQLITE_OK) {
        why = sqlite3_errstr(rc);
    } else if (const QuickCheck check = runQuickCheck(db); !check.passed()) {
        why = check.rc != SQLITE_OK ? sqlite3_errmsg(db) : oneLine(check.verdict);
    } else if (const Identity id = identify(db); id.readable && !id.ours) {
        why = id.why;
    } else if (sqlite3_stmt* stmt = nullptr; sqlite3_prepare_v2(db, "SELECT key, kind, value FROM prefs", -1,
                                                                &stmt, nullptr) != SQLITE_OK) {
        why = sqlite3_errmsg(db);
    } else {
        sqlite3_finalize(stmt);
        usable = true;
    }
    sqlite3_close(db);
    return usable;
}

bool syncPath(const std::string& path, bool directory) {
    const int fd = ::open(path.c_str(), directory ? O_RDONLY | O_DIRECTORY : O_RDONLY);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

std::string folderOf(const std::string& path) {
    const fs::path parent = fs::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// Renames `from` onto `to` so that the new name survives a power cut as well as a crash.
bool replaceDurably(const std::string& from, const std::string& to, std::error_code& ec) {
    if (!syncPath(from, false)) {
        ec = std::error_code(errno, std::generic_category());
        return false;
    }
    fs::rename(from, to, ec);
    if (ec) return false;
    syncPath(folderOf(to), true);
    return true;
}

// A free name "<file>.damaged-YYYYMMDD-HHMMSS[-n]" for a file being moved aside.
std::string asideNameFor(const std::string& file) {
    const std::string stem = file + ".damaged-" + formatLocalTime(std::time(nullptr), "%Y%m%d-%H%M%S");
    std::string name = stem;
    std::error_code ec;
    for (int n = 2; fs::exists(name, ec) || fs::exists(name + "-wal", ec); ++n) {
        name = stem + "-" + std::to_string(n);
    }
    return name;
}

// Moves a database aside with its write-ahead log, keeping the two together under the new name so the
// pair still opens as it was found. The log goes first: left behind, it would be replayed into
// whatever database next takes the old name. The shared-memory index is rebuilt from the log on
// demand, so it is simply dropped, as is a log with nothing in it.
bool moveAside(const std::string& file, std::string& aside, std::error_code& ec) {
    aside = asideNameFor(file);
    const std::string log = file + "-wal";
    if (fs::exists(log, ec) && fs::file_size(log, ec) > 0) {
        fs::rename(log, aside + "-wal", ec);
    } else if (!ec) {
        fs::remove(log, ec);
    }
    if (!ec) fs::remove(file + "-shm", ec);
    if (ec) return false;
    // An earlier, interrupted move may already have taken the file itself.
    if (fs::exists(file, ec)) fs::rename(file, aside, ec);
    if (ec) return false;
    syncPath(folderOf(file), true);
    return true;
}

// Writes `to` as a complete copy of `from` (or as an empty file when `from` is empty): the bytes go
// to a scratch name first and take the final name only once they are on disk.
bool publishCopy(const std::string& from, const std::string& scratch, const std::string& to,
                 std::error_code& ec) {
    fs::remove(scratch, ec);
    if (from.empty()) {
        const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) {
            ec = std::error_code(errno, std::generic_category());
            return false;
        }
        ::close(fd);
    } else {
        fs::copy_file(from, scratch, fs::copy_options::overwrite_existing, ec);
    }
    if (!ec && replaceDurably(scratch, to, ec)) return true;
    std::error_code ignored;
    fs::remove(scratch, ignored);
    return false;
}

// Holds "<profile>.lock" while a launch checks, repairs and copies the profile, so two launches on
// one profile take turns at it instead of writing the same files at once. Released when destroyed.
class OpenLock {
public:
    OpenLock() = default;
    ~OpenLock() {
        if (m_fd >= 0) ::close(m_fd); // closing the descriptor releases the lock
    }
    OpenLock(const OpenLock&) = delete;
    OpenLock& operator=(const OpenLock&) = delete;

    // False with `error` set when another launch keeps the lock longer than the wait allows. A folder
    // that cannot take the lock file cannot take a repair or a copy either, so it opens unlocked.
    bool acquire(const std::string& path, std::string& error) {
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (m_fd < 0) {
            const int code = errno;
            if (code == EACCES || code == EROFS || code == EPERM) return true;
            error = whyNoLockFile(path, code);
            return false;
        }
        for (int waited = 0;; waited += 10) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return true;
            if (errno != EWOULDBLOCK && errno != EINTR) return true; // a file system without locks
            if (waited >= kOpenLockWaitMs) break;
            ::usleep(10000);
        }
        error = "another program is opening the profile " + path.substr(0, path.size() - 5) +
                " and has not finished after " + std::to_string(kOpenLockWaitMs / 1000) + " s";
        return false;
    }

private:
    // What stands in the way of the lock file, in words.
    static std::string whyNoLockFile(const std::string& path, int code) {
        const std::string head = "cannot take the lock file " + path + " of the profile: ";
        const std::string name = fs::path(path).filename().string();
        if (code == ENAMETOOLONG || name.size() > kNameMax) {
            return head + "its name is " + std::to_string(name.size()) + " bytes long, over the " +
                   std::to_string(kNameMax) + " a file name may have; give the profile a shorter name";
        }
        std::error_code ec;
        const fs::file_status link = fs::symlink_status(path, ec);
        if (fs::is_directory(fs::status(path, ec))) return head + "a folder stands at its name; move it away";
        if (fs::is_symlink(link)) {
            const fs::path target = fs::read_symlink(path, ec);
            return head + "it is a symbolic link to " + target.string() + ", which cannot be made (" +
                   std::strerror(code) + "); remove the link";
        }
        return head + std::strerror(code);
    }

    int m_fd = -1;
};

// The copy is written once per launch, so its modification time is the launch it was taken at.
std::string launchTimeOf(const std::string& backup) {
    struct stat info {};
    if (::stat(backup.c_str(), &info) != 0) return "unknown";
    return formatLocalTime(info.st_mtime, "%Y-%m-%d %H:%M:%S");
}

} // namespace

struct PrefsStore::Value {
    Kind kind = Kind::Int;
    sqlite3_int64 i = 0;
    double f = 0;
    std::string s;

    void bind(sqlite3_stmt* stmt, int index) const {
        switch (kind) {
        case Kind::Int: sqlite3_bind_int64(stmt, index, i); break;
        case Kind::Float: sqlite3_bind_double(stmt, index, f); break;
        case Kind::String: bindText(stmt, index, s); break;
        }
    }
    std::string text() const {
        switch (kind) {
        case Kind::Int: return std::to_string(i);
        case Kind::Float: return formatFloat(static_cast<float>(f));
        case Kind::String: return s;
        }
        return {};
    }
};

// Writes kept while another program holds the profile locked, in the order they were made, each
// group whole, and the thread that saves them once the lock is free. The game's thread adds groups
// and reads `latest`; the saver takes groups from the front once they are in the file.
struct PrefsStore::Kept {
    struct Write {
        std::string key;
        Value value;
        std::uint64_t serial = 0;
    };

    explicit Kept(std::string file) : path(std::move(file)) {}

    const std::string path;
    mutable std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<Write>> groups;       // not saved yet; the front one is being saved
    std::map<std::string, Write, std::less<>> latest; // the newest kept write of each key
    std::vector<Write> open;                     // the transaction being kept, added to `groups` at its end
    std::uint64_t nextSerial = 1;
    bool stopping = false;
    std::chrono::steady_clock::time_point giveUpAt;
    std::vector<std::string> problems; // for the game's thread to log
    std::thread saver;

    void add(const std::string& key, const Value& value, bool inGroup) {
        std::lock_guard lock(mutex);
        Write w{key, value, nextSerial++};
        latest[key] = w;
        if (inGroup) {
            open.push_back(std::move(w));
            return;
        }
        groups.push_back({std::move(w)});
        wake.notify_one();
    }
    void closeGroup() {
        std::lock_guard lock(mutex);
        if (!open.empty()) groups.push_back(std::move(open));
        open.clear();
        wake.notify_one();
    }
    bool waiting() const {
        std::lock_guard lock(mutex);
        return !groups.empty();
    }

    enum class Saved { Yes, Locked, Failed };

    // One group in one transaction on the saver's own connection.
    Saved save(sqlite3*& db, const std::vector<Write>& group, std::string& problem) {
        if (db == nullptr) {
            if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
                problem = db != nullptr ? sqlite3_errmsg(db) : "cannot open it";
                sqlite3_close(db);
                db = nullptr;
                return Saved::Failed;
            }
            sqlite3_extended_result_codes(db, 1);
            sqlite3_busy_timeout(db, kSaverBusyMs);
        }
        const auto locked = [](int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; };
        int rc = execute(db, "BEGIN IMMEDIATE");
        if (locked(rc)) return Saved::Locked;
        sqlite3_stmt* upsert = nullptr;
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db,
                                    "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                                    " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                                    -1, &upsert, nullptr);
        for (std::size_t n = 0; rc == SQLITE_OK && n < group.size(); ++n) {
            bindText(upsert, 1, group[n].key);
            sqlite3_bind_text(upsert, 2, kindName(group[n].value.kind), -1, SQLITE_STATIC);
            group[n].value.bind(upsert, 3);
            rc = sqlite3_step(upsert);
            rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
            sqlite3_reset(upsert);
            sqlite3_clear_bindings(upsert);
        }
        sqlite3_finalize(upsert);
        if (rc == SQLITE_OK) rc = execute(db, "COMMIT");
        if (rc == SQLITE_OK) return Saved::Yes;
        problem = sqlite3_errmsg(db);
        execute(db, "ROLLBACK");
        return locked(rc) ? Saved::Locked : Saved::Failed;
    }

    void run() {
        sqlite3* db = nullptr;
        std::unique_lock lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || !groups.empty(); });
            if (groups.empty() || (stopping && std::chrono::steady_clock::now() >= giveUpAt)) break;
            const std::vector<Write> group = groups.front();
            lock.unlock();
            std::string problem;
            const Saved saved = save(db, group, problem);
            lock.lock();
            if (saved == Saved::Locked) {
                wake.wait_for(lock, kSaverPause, [&] { return stopping && std::chrono::steady_clock::now() >= giveUpAt; });
                continue;
            }
            // Saved, or refused for good (a full disk): either way the group leaves the queue, and
            // the getters read the file again for its keys unless a later write is kept for them.
            groups.pop_front();
            for (const Write& w : group)
                if (auto it = latest.find(w.key); it != latest.end() && it->second.serial == w.serial) latest.erase(it);
            if (saved == Saved::Failed)
                problems.push_back("could not save '" + group.front().key + "' to the profile: " + oneLine(problem));
        }
        lock.unlock();
        sqlite3_close(db);
    }
};

PrefsStore::PrefsStore() = default;

PrefsStore::~PrefsStore() {
    close();
    if (g_current == this) g_current = nullptr;
}

const char* PrefsStore::kindName(Kind kind) {
    switch (kind) {
    case Kind::Int:
        return "int";
    case Kind::Float:
        return "float";
    case Kind::String:
        return "string";
    }
    return "int";
}

std::string PrefsStore::defaultPath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid by the base-directory rules and are ignored.
    if (dataHome != nullptr && dataHome[0] == '/') {
        return (fs::path(dataHome) / "sketchmobile" / "profile.db").string();
    }
    std::string home;
    if (const char* env = std::getenv("HOME"); env != nullptr && env[0] != '\0') {
        home = env;
    } else if (const passwd* user = getpwuid(getuid()); user != nullptr && user->pw_dir != nullptr) {
        home = user->pw_dir;
    }
    if (home.empty()) return {};
    return (fs::path(home) / ".local" / "share" / "sketchmobile" / "profile.db").string();
}

std::string PrefsStore::resolvePath(const std::string& path, std::error_code& ec) {
    ec.clear();
    fs::path p = fs::absolute(path, ec);
    if (ec) return {};
    // Each turn follows the links in the folder part, then the last part's own link, if it is one.
    for (int hops = 0; hops < 40; ++hops) {
        const fs::path name = p.filename();
        if (name.empty() || name == "." || name == "..") return fs::weakly_canonical(p, ec).string();
        const fs::path folder = fs::weakly_canonical(p.parent_path(), ec);
        if (ec) return {};
        p = folder / name;
        const fs::file_status status = fs::symlink_status(p, ec);
        if (status.type() == fs::file_type::not_found) ec.clear();
        if (ec) return {};
        if (!fs::is_symlink(status)) return p.string();
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return {};
        p = target.is_absolute() ? target : folder / target;
    }
    ec = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return {};
}

bool PrefsStore::repairPending(const std::string& path) {
    std::error_code ec;
    const std::string resolved = resolvePath(path, ec);
    return !ec && fs::exists(restoreTempPathOf(resolved), ec);
}

PrefsStore& PrefsStore::current() {
    if (g_current != nullptr) return *g_current;
    static PrefsStore fallback;
    if (!fallback.isOpen()) {
        log::warn("no profile is open; using a profile in memory that is not saved");
        fallback.open(kMemoryPath);
    }
    return fallback;
}

void PrefsStore::setCurrent(PrefsStore* store) {
    g_current = store;
}

PrefsStore::OpenResult PrefsStore::open(const std::string& path) {
    close();
    const ChangedOnExit changedAtEnd{*this};
    OpenResult result;
    if (path.empty()) {
        result.error = "no place for the profile: neither XDG_DATA_HOME nor HOME is set";
        return result;
    }
    if (path == kMemoryPath) {
        const Attempt attempt = connect(path, false);
        result.ok = attempt.outcome == Outcome::Ok;
        result.error = attempt.detail;
        if (result.ok) m_path = path;
        return result;
    }

    // An absolute name never reads as a "file:" URI, and stays right if the working folder changes.
    // Links are followed once, here: a repair then replaces the file itself rather than the link to
    // it, and every launch, whichever name it was given, locks and copies beside that one file.
    std::error_code ec;
    const std::string absolute = resolvePath(path, ec);
    if (ec) {
        result.error = "cannot locate the profile " + path + ": " + ec.message();
        return result;
    }
    m_path = absolute;
    const std::string folder = folderOf(absolute);
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create the profile folder " + folder + ": " + ec.message();
        m_path.clear();
        return result;
    }
    const auto failed = [&](std::string error) {
        m_path.clear();
        result.ok = false;
        result.error = std::move(error);
        return result;
    };
    OpenLock lock;
    if (std::string error; !lock.acquire(lockPathOf(absolute), error)) return failed(error);

    // A replacement under its final name is a repair an earlier launch decided on and did not finish;
    // one still under its scratch name was cut short before anything was moved, and is dropped.
    fs::remove(restorePartialPathOf(absolute), ec);
    if (fs::exists(restoreTempPathOf(absolute), ec)) {
        std::error_code sizeError;
        const bool fresh = fs::file_size(restoreTempPathOf(absolute), sizeError) == 0;
        if (!finishRepair(
                "profile " + absolute +
                    " was damaged (found by an earlier launch that was stopped before the repair was done)",
                fresh ? "; starting a fresh profile"
                      : "; restored the copy of the profile that launch had prepared",
                result)) {
            return failed(result.error);
        }
    }

    const fs::file_status status = fs::status(absolute, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) return failed("the profile " + absolute + " is not a file");

    // Every launch that took a copy also created the table, so a file without one lost its content
    // (for instance, truncated to nothing); a file a crash cut short at its very first launch did not.
    // For the same reason a copy without the file beside it means the file was lost, and the copy
    // comes back rather than being replaced by the copy of an empty profile.
    const bool haveBackup = fs::exists(backupPathOf(absolute), ec);
    Attempt attempt = existed || !haveBackup ? connect(absolute, existed && haveBackup)
                                             : Attempt{Outcome::Damaged, "the file is missing"};
    if (attempt.outcome == Outcome::Damaged) {
        if (!recoverDamaged(attempt.detail, result)) return failed(result.error);
        attempt = connect(absolute, false);
    }
    if (attempt.outcome != Outcome::Ok) return failed(attempt.detail);
    takeBackup();
    result.ok = true;
    return result;
}

PrefsStore::Attempt PrefsStore::connect(const std::string& path, bool missingTableIsDamage) {
    const auto fail = [&](Outcome outcome, std::string detail) {
        finalizeStatements();
        sqlite3_close(m_db);
        m_db = nullptr;
        return Attempt{outcome, oneLine(std::move(detail))};
    };
    const auto failWith = [&](int rc, const std::string& doing) {
        const std::string message = sqliteMessage(m_db, rc);
        if (isDamageCode(rc)) return fail(Outcome::Damaged, message);
        if ((rc & 0xff) == SQLITE_READONLY) {
            return fail(Outcome::Failed,
                        "the profile " + path + " cannot be written (read-only file or folder): " + message);
        }
        return fail(Outcome::Failed, "cannot " + doing + " the profile " + path + ": " + message);
    };

    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failWith(rc, "open");
    sqlite3_extended_result_codes(m_db, 1);
    // Closing the last connection would fold the write-ahead log into the file; until the file has
    // passed its check it is to be left exactly as found, log and all.
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // SQLite quietly falls back to reading when the file is write-protected; a profile that cannot
    // keep what the player does must stop the launch instead.
    if (sqlite3_db_readonly(m_db, "main") == 1) {
        return fail(Outcome::Failed, "the profile " + path + " is read-only");
    }
    sqlite3_busy_timeout(m_db, kBusyTimeoutMs);

    // Checked before anything is written, so a damaged file is moved aside exactly as it was found.
    const QuickCheck check = runQuickCheck(m_db);
    if (check.rc != SQLITE_OK) return failWith(check.rc, "read");
    if (check.verdict != "ok") return fail(Outcome::Damaged, "quick check: " + check.verdict);

    const Identity identity = identify(m_db);
    if (!identity.readable) return failWith(sqlite3_errcode(m_db), "read");
    if (!identity.ours) return fail(Outcome::Damaged, identity.why);
    if (!identity.hasTable && missingTableIsDamage) return fail(Outcome::Damaged, "it holds no profile");

    if (path != kMemoryPath) {
        // A committed transaction in the write-ahead log is in the operating system's hands once
        // the commit returns, so it survives the game being killed at any moment whatever the sync
        // setting. NORMAL syncs at checkpoints only: a power cut may lose the last few writes but
        // never breaks the file, and a write costs no flush on the game's thread.
        std::string mode;
        rc = execute(m_db, "PRAGMA journal_mode = WAL", &mode);
        if (rc != SQLITE_OK) return failWith(rc, "write");
        if (mode != "wal") {
            log::warn("the profile " + path + " keeps journal mode " + mode + ": no write-ahead log here");
        }
        rc = execute(m_db, "PRAGMA synchronous = NORMAL");
        if (rc != SQLITE_OK) return failWith(rc, "write");
        keepInPageStorage(m_db);
    }
    rc = execute(m_db, kCreateTable);
    if (rc != SQLITE_OK) return failWith(rc, "write");
    if (!identity.stamped) {
        rc = execute(m_db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str());
        if (rc != SQLITE_OK) return failWith(rc, "write");
    }
    if (!prepareStatements()) {
        // The table exists but not in our shape: some other database under the profile's name.
        return fail(Outcome::Damaged, std::string("not a profile (") + sqlite3_errmsg(m_db) + ")");
    }
    sqlite3_db_config(m_db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return {};
}

bool PrefsStore::prepareStatements() {
    const auto prepare = [&](const char* sql, sqlite3_stmt*& stmt) {
        return sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) == SQLITE_OK;
    };
    return prepare("SELECT value FROM prefs WHERE key = ?1 AND kind = ?2", m_selectValue) &&
           prepare("SELECT 1 FROM prefs WHERE key = ?1", m_selectKey) &&
           prepare("INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
                   " ON CONFLICT (key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
                   m_upsert) &&
           prepare("SELECT key, kind, value FROM prefs ORDER BY key", m_selectAll) &&
           prepare("SELECT kind, value FROM prefs WHERE key = ?1", m_selectEntry) &&
           prepare("PRAGMA data_version", m_dataVersion);
}

void PrefsStore::finalizeStatements() {
    for (sqlite3_stmt** stmt : {&m_selectValue, &m_selectKey, &m_upsert, &m_selectAll, &m_selectEntry, &m_dataVersion}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

bool PrefsStore::recoverDamaged(const std::string& detail, OpenResult& result) {
    const std::string& path = m_path;
    const std::string backup = backupPathOf(path);
    std::error_code ec;
    const bool haveBackup = fs::exists(backup, ec);
    std::string backupProblem;
    const bool restore = haveBackup && isUsableCopy(backup, backupProblem);
    const std::string launch = haveBackup ? launchTimeOf(backup) : std::string();

    const std::string head = "profile " + path + " was damaged (" + detail + ")";
    std::string tail;
    if (restore) {
        tail = "; restored the copy taken at launch " + launch;
    } else if (haveBackup) {
        // A damaged copy goes aside before anything else, so the fresh profile's own copy never
        // takes its place.
        tail = "; the copy taken at launch " + launch + " was damaged too (" + oneLine(backupProblem) + ")";
        std::string backupAside;
        if (moveAside(backup, backupAside, ec)) tail += " and was moved aside to " + backupAside;
        tail += "; starting a fresh profile";
    } else {
        tail = "; there is no copy from an earlier launch; starting a fresh profile";
    }
    // The replacement (the copy, or an empty file for a fresh start) is made ready before anything
    // moves: if that fails, the damaged file stays where it is and the next launch tries again. Once
    // it stands complete under its own name, a launch stopped at any later point finishes the repair.
    if (!publishCopy(restore ? backup : std::string(), restorePartialPathOf(path), restoreTempPathOf(path),
                     ec)) {
        result.error = "the profile " + path + " is damaged (" + detail + ") and " +
                       (restore ? "the copy taken at launch " + launch + " could not be copied back"
                                : std::string("no fresh profile could be made in its place")) +
                       ": " + ec.message();
        return false;
    }
    return finishRepair(head, tail, result);
}

// The damaged file (with its log) goes aside, then the prepared replacement takes its name. Each step
// leaves the replacement in place until the last, so a repair stopped anywhere can be run again.
bool PrefsStore::finishRepair(const std::string& head, const std::string& tail, OpenResult& result) {
    const std::string& path = m_path;
    std::error_code ec;
    const bool present = fs::exists(path, ec) || fs::exists(path + "-wal", ec);
    std::string aside;
    if (!moveAside(path, aside, ec)) {
        result.error = head + " and could not be moved aside: " + ec.message();
        return false;
    }
    if (!replaceDurably(restoreTempPathOf(path), path, ec)) {
        result.error = head + "; it could not be replaced: " + ec.message();
        return false;
    }
    result.notes.push_back(head + (present ? "; moved aside to " + aside : std::string()) + tail);
    return true;
}

// Copies the profile, just checked, to "<profile>.backup": a fresh copy under a temporary name that
// replaces the old one only once it is complete and on disk.
void PrefsStore::takeBackup() const {
    const std::string temp = backupTempPathOf(m_path);
    std::error_code ec;
    fs::remove(temp, ec); // a crash in the middle of the last copy leaves its remains here
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(m_db, "VACUUM INTO ?1", -1, &stmt, nullptr);
    if (rc == SQLITE_OK) {
        bindText(stmt, 1, temp);
        rc = sqlite3_step(stmt);
        rc = rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_OK) {
        log::warn("could not copy the profile to " + temp + ": " + sqliteMessage(m_db));
        fs::remove(temp, ec);
        return;
    }
    if (!replaceDurably(temp, backupPathOf(m_path), ec)) {
        log::warn("could not keep the copy of the profile: " + ec.message());
        fs::remove(temp, ec);
    }
}

void PrefsStore::keepWritesWhileLocked() {
    m_keepWhileLocked = true;
}

std::size_t PrefsStore::unsavedWrites() const {
    if (!m_kept) return 0;
    std::lock_guard lock(m_kept->mutex);
    std::size_t n = m_kept->open.size();
    for (const auto& group : m_kept->groups) n += group.size();
    return n;
}

void PrefsStore::startKeeping() {
    if (m_kept) return;
    m_kept = std::make_unique<Kept>(m_path);
    m_kept->saver = std::thread([kept = m_kept.get()] { kept->run(); });
}

bool PrefsStore::keep(const std::string& key, const Value& value) {
    startKeeping();
    m_kept->add(key, value, m_keepingGroup);
    return true;
}

bool PrefsStore::keptValue(const std::string& key, Value& value) const {
    if (!m_kept) return false;
    std::lock_guard lock(m_kept->mutex);
    for (const auto& problem : m_kept->problems) log::warn(problem);
    m_kept->problems.clear();
    const auto it = m_kept->latest.find(key);
    if (it == m_kept->latest.end()) return false;
    value = it->second.value;
    return true;
}

// The saver gets a last chance at the lock; what it cannot save by then is lost, and said so.
void PrefsStore::stopKeeping() {
    if (!m_kept) return;
    {
        std::lock_guard lock(m_kept->mutex);
        m_kept->stopping = true;
        m_kept->giveUpAt = std::chrono::steady_clock::now() + kSaverLastChance;
        m_kept->wake.notify_one();
    }
    m_kept->saver.join();
    for (const auto& problem : m_kept->problems) log::warn(problem);
    if (const std::size_t lost = unsavedWrites(); lost > 0) {
        log::warn(std::to_string(lost) + " changes were not saved to the profile: another program kept " + m_path +
                  " locked until the game ended");
    }
    m_kept.reset();
}

void PrefsStore::close() {
    changed();
    stopKeeping();
    finalizeStatements();
    if (m_db != nullptr) {
        sqlite3_close(m_db);
        m_db = nullptr;
    }
    m_path.clear();
}

sqlite3_stmt* PrefsStore::lookUp(const std::string& key, Kind kind) const {
    bindText(m_selectValue, 1, key);
    sqlite3_bind_text(m_selectValue, 2, kindName(kind), -1, SQLITE_STATIC);
    const int rc = sqlite3_step(m_selectValue);
    if (rc == SQLITE_ROW) return m_selectValue;
    if (rc != SQLITE_DONE) {
        log::warn("could not read '" + key + "' from the profile: " + sqlite3_errmsg(m_db));
    }
    return nullptr;
}

bool PrefsStore::hasKey(const std::string& key) const {
    if (m_db == nullptr) return false;
    if (Value kept; keptValue(key, kept)) return true;
    StatementUse use(m_selectKey);
    bindText(m_selectKey, 1, key);
    const int rc = sqlite3_step(m_selectKey);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log::warn("could not read '" + key + "' from the profile: " + sqlite3_errmsg(m_db));
    }
    return rc == SQLITE_ROW;
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    // Another program may have stored more than 32 bits; cut to an int it would be some other number.
    const std::int64_t value = getInt64(key, std::int64_t{INT_MAX} + 1);
    return value >= INT_MIN && value <= INT_MAX ? static_cast<int>(value) : fallback;
}

std::int64_t PrefsStore::getInt64(const std::string& key, std::int64_t fallback) const {
    if (m_db == nullptr) return fallback;
    if (Value kept; keptValue(key, kept)) return kept.kind == Kind::Int ? kept.i : fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::Int);
    return row != nullptr ? sqlite3_column_int64(row, 0) : fallback;
}

std::optional<PrefsStore::Entry> PrefsStore::entry(const std::string& key) const {
    if (m_db == nullptr) return std::nullopt;
    if (Value kept; keptValue(key, kept)) return Entry{key, kept.kind, kept.text()};
    StatementUse use(m_selectEntry);
    bindText(m_selectEntry, 1, key);
    const int rc = sqlite3_step(m_selectEntry);
    if (rc != SQLITE_ROW) {
        if (rc != SQLITE_DONE)
            log::warn("could not read '" + key + "' from the profile: " + sqlite3_errmsg(m_db));
        return std::nullopt;
    }
    Entry found;
    found.key = key;
    if (!readKind(m_selectEntry, 0, found.kind)) return std::nullopt;
    found.value = valueText(m_selectEntry, 1, found.kind);
    return found;
}

float PrefsStore::getFloat(const std::string& key, float fallback) const {
    if (m_db == nullptr) return fallback;
    if (Value kept; keptValue(key, kept)) return kept.kind == Kind::Float ? static_cast<float>(kept.f) : fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::Float);
    return row != nullptr ? static_cast<float>(sqlite3_column_double(row, 0)) : fallback;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    if (m_db == nullptr) return fallback;
    if (Value kept; keptValue(key, kept)) return kept.kind == Kind::String ? kept.s : fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::String);
    return row != nullptr ? columnBytes(row, 0) : fallback;
}

std::uint64_t PrefsStore::revision() const {
    if (m_dataVersion != nullptr && Time::frameCount() != m_foreignCheckedAt) {
        m_foreignCheckedAt = Time::frameCount();
        StatementUse use(m_dataVersion);
        if (sqlite3_step(m_dataVersion) == SQLITE_ROW) {
            const std::int64_t version = sqlite3_column_int64(m_dataVersion, 0);
            if (version != m_foreignVersion) changed();
            m_foreignVersion = version;
        } else {
            changed();
        }
    }
    return m_revision;
}

bool PrefsStore::write(const std::string& key, const Value& value) {
    changed();
    if (m_db == nullptr) {
        log::warn("no profile is open; '" + key + "' was not saved");
        return false;
    }
    // Once writes are kept for a lock, every later one queues behind them, so none overtakes another.
    if (m_keepingGroup || (m_transactionDepth == 0 && m_kept && m_kept->waiting())) return keep(key, value);
    StatementUse use(m_upsert);
    bindText(m_upsert, 1, key);
    sqlite3_bind_text(m_upsert, 2, kindName(value.kind), -1, SQLITE_STATIC);
    value.bind(m_upsert, 3);
    // One statement outside any transaction commits on its own before step returns. A failure
    // (disk full, say) rolls that one write back and the game carries on with the old value. The game
    // never waits for a lock here: a refused write is kept and saved by the store's own thread.
    const bool keepIfLocked = m_keepWhileLocked && m_transactionDepth == 0;
    if (keepIfLocked) sqlite3_busy_timeout(m_db, 0);
    const int rc = sqlite3_step(m_upsert);
    if (keepIfLocked) sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
    if (rc == SQLITE_DONE) {
        m_lockReported = false;
        return true;
    }
    if (m_transactionDepth > 0) m_transactionFailed = true;
    // Another program holding the file longer than the busy wait blocks every write alike; one line
    // says so until a write gets through again.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
        if (!m_lockReported) {
            log::warn("could not save '" + key + "' to the profile: another program holds " + m_path + " locked; " +
                      (keepIfLocked ? "the game keeps its changes and saves them once it lets go"
                                    : "changes are not saved until it lets go"));
        }
        m_lockReported = true;
        if (keepIfLocked) return keep(key, value);
        return false;
    }
    log::warn("could not save '" + key + "' to the profile: " + sqliteMessage(m_db));
    return false;
}

bool PrefsStore::transaction(const std::function<void()>& writes) {
    // A group that fails takes its writes back: what was read inside it may be gone.
    const ChangedOnExit changedAtEnd{*this};
    if (m_transactionDepth > 0) {
        ++m_transactionDepth;
        writes();
        --m_transactionDepth;
        return !m_transactionFailed;
    }
    if (m_db == nullptr) {
        writes(); // each set logs that it was dropped
        return false;
    }
    // IMMEDIATE takes the write lock up front, so the commit cannot fail for a reader's sake.
    bool keepGroup = m_keepWhileLocked && m_kept && m_kept->waiting();
    if (!keepGroup) {
        if (m_keepWhileLocked) sqlite3_busy_timeout(m_db, 0);
        const int rc = execute(m_db, "BEGIN IMMEDIATE");
        if (m_keepWhileLocked) sqlite3_busy_timeout(m_db, kBusyTimeoutMs);
        const bool locked = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        if (locked && m_keepWhileLocked) {
            if (!m_lockReported) {
                log::warn("could not save a group of changes to the profile: another program holds " + m_path +
                          " locked; the game keeps its changes and saves them once it lets go");
            }
            m_lockReported = true;
            keepGroup = true;
        } else if (rc != SQLITE_OK) {
            log::warn(std::string("could not start a profile transaction: ") + sqliteMessage(m_db));
            return false;
        }
    }
    // A kept group reads what is kept before it and its own writes, and is saved whole later.
    if (keepGroup) {
        m_transactionDepth = 1;
        m_keepingGroup = true;
        startKeeping();
        writes();
        m_keepingGroup = false;
        m_transactionDepth = 0;
        m_kept->closeGroup();
        return true;
    }
    m_transactionDepth = 1;
    m_transactionFailed = false;
    writes();
    m_transactionDepth = 0;
    if (!m_transactionFailed && execute(m_db, "COMMIT") == SQLITE_OK) return true;
    log::warn(std::string("a group of profile changes was not saved: ") + sqliteMessage(m_db));
    execute(m_db, "ROLLBACK");
    m_transactionFailed = false;
    return false;
}

bool PrefsStore::setInt(const std::string& key, int value) {
    return setInt64(key, value);
}

bool PrefsStore::setInt64(const std::string& key, std::int64_t value) {
    Value v;
    v.i = value;
    return write(key, v);
}

bool PrefsStore::setFloat(const std::string& key, float value) {
    // SQLite would store NaN as NULL, which is no float at all.
    if (std::isnan(value)) {
        log::warn("'" + key + "' was not saved to the profile: the value is not a number");
        return false;
    }
    Value v;
    v.kind = Kind::Float;
    v.f = value;
    return write(key, v);
}

bool PrefsStore::setString(const std::string& key, const std::string& value) {
    Value v;
    v.kind = Kind::String;
    v.s = value;
    return write(key, v);
}

std::vector<PrefsStore::Entry> PrefsStore::all() const {
    std::vector<Entry> entries;
    if (m_db == nullptr) return entries;
    StatementUse use(m_selectAll);
    int rc;
    while ((rc = sqlite3_step(m_selectAll)) == SQLITE_ROW) {
        Entry entry;
        entry.key = columnBytes(m_selectAll, 0);
        if (!readKind(m_selectAll, 1, entry.kind)) continue;
        entry.value = valueText(m_selectAll, 2, entry.kind);
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) log::warn(std::string("could not list the profile: ") + sqlite3_errmsg(m_db));
    if (m_kept) {
        std::lock_guard lock(m_kept->mutex);
        for (const auto& [key, kept] : m_kept->latest) {
            Entry e{key, kept.value.kind, kept.value.text()};
            const auto at = std::lower_bound(entries.begin(), entries.end(), key,
                                             [](const Entry& a, const std::string& k) { return a.key < k; });
            if (at != entries.end() && at->key == key) *at = std::move(e);
            else entries.insert(at, std::move(e));
        }
    }
    return entries;
}

} // namespace sm
