#include "platform/prefs/prefs_store.h"

#include "platform/log.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm {
namespace {

PrefsStore* g_current = nullptr;

constexpr const char* kMemoryPath = ":memory:";
constexpr int kBusyTimeoutMs = 1000;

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
std::string restoreTempPathOf(const std::string& path) {
    return path + ".restore-tmp";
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
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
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

bool hasProfileTable(sqlite3* db, bool& present) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'prefs'", -1,
                           &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_finalize(stmt);
    present = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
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
    fs::rename(file, aside, ec);
    if (ec) return false;
    syncPath(folderOf(file), true);
    return true;
}

// The copy is written once per launch, so its modification time is the launch it was taken at.
std::string launchTimeOf(const std::string& backup) {
    struct stat info {};
    if (::stat(backup.c_str(), &info) != 0) return "unknown";
    return formatLocalTime(info.st_mtime, "%Y-%m-%d %H:%M:%S");
}

} // namespace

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
    std::error_code ec;
    const std::string absolute = fs::absolute(path, ec).lexically_normal().string();
    if (ec) {
        result.error = "cannot locate the profile " + path + ": " + ec.message();
        return result;
    }
    m_path = absolute;
    const std::string folder = folderOf(absolute);
    fs::create_directories(folder, ec);
    if (ec) {
        result.error = "cannot create the profile folder " + folder + ": " + ec.message();
        return result;
    }
    const fs::file_status status = fs::status(absolute, ec);
    const bool existed = fs::exists(status);
    if (existed && !fs::is_regular_file(status)) {
        result.error = "the profile " + absolute + " is not a file";
        return result;
    }

    // Every launch that took a copy also created the table, so a file without one lost its content
    // (for instance, truncated to nothing); a file a crash cut short at its very first launch did not.
    const bool missingTableIsDamage = existed && fs::exists(backupPathOf(absolute), ec);
    Attempt attempt = connect(absolute, missingTableIsDamage);
    if (attempt.outcome == Outcome::Damaged) {
        if (!recoverDamaged(attempt.detail, result)) {
            m_path.clear();
            return result;
        }
        attempt = connect(absolute, false);
    }
    if (attempt.outcome != Outcome::Ok) {
        m_path.clear();
        result.error = attempt.detail;
        return result;
    }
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
        const std::string message = m_db != nullptr ? sqlite3_errmsg(m_db) : sqlite3_errstr(rc);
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

    bool tablePresent = false;
    if (!hasProfileTable(m_db, tablePresent)) return failWith(sqlite3_errcode(m_db), "read");
    if (!tablePresent && missingTableIsDamage) return fail(Outcome::Damaged, "it holds no profile");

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
    }
    rc = execute(m_db, kCreateTable);
    if (rc != SQLITE_OK) return failWith(rc, "write");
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
           prepare("SELECT key, kind, value FROM prefs ORDER BY key", m_selectAll);
}

void PrefsStore::finalizeStatements() {
    for (sqlite3_stmt** stmt : {&m_selectValue, &m_selectKey, &m_upsert, &m_selectAll}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
}

bool PrefsStore::recoverDamaged(const std::string& detail, OpenResult& result) {
    const std::string& path = m_path;
    const std::string backup = backupPathOf(path);
    const std::string restoreTemp = restoreTempPathOf(path);
    std::error_code ec;
    const bool haveBackup = fs::exists(backup, ec);
    std::string backupProblem;
    const bool restore = haveBackup && isUsableCopy(backup, backupProblem);
    const std::string launch = haveBackup ? launchTimeOf(backup) : std::string();

    // The copy is made ready before anything moves: if that fails, the damaged file stays where it
    // is and the next launch tries again with the same copy.
    if (restore) {
        fs::copy_file(backup, restoreTemp, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            result.error = "the profile " + path + " is damaged (" + detail +
                           ") and the copy taken at launch " + launch +
                           " could not be copied back: " + ec.message();
            fs::remove(restoreTemp, ec);
            return false;
        }
    }
    std::string aside;
    if (!moveAside(path, aside, ec)) {
        result.error = "the profile " + path + " is damaged (" + detail +
                       ") and could not be moved aside: " + ec.message();
        fs::remove(restoreTemp, ec);
        return false;
    }
    std::string note = "profile " + path + " was damaged (" + detail + "); moved aside to " + aside;
    if (restore) {
        if (!replaceDurably(restoreTemp, path, ec)) {
            result.error =
                note + "; the copy taken at launch " + launch + " could not be put back: " + ec.message();
            return false;
        }
        note += "; restored the copy taken at launch " + launch;
    } else if (haveBackup) {
        std::string backupAside;
        note += "; the copy taken at launch " + launch + " was damaged too (" + oneLine(backupProblem) + ")";
        if (moveAside(backup, backupAside, ec)) note += " and was moved aside to " + backupAside;
        note += "; starting a fresh profile";
    } else {
        note += "; there is no copy from an earlier launch; starting a fresh profile";
    }
    result.notes.push_back(note);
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
        log::warn("could not copy the profile to " + temp + ": " + sqlite3_errmsg(m_db));
        fs::remove(temp, ec);
        return;
    }
    if (!replaceDurably(temp, backupPathOf(m_path), ec)) {
        log::warn("could not keep the copy of the profile: " + ec.message());
        fs::remove(temp, ec);
    }
}

void PrefsStore::close() {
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
    StatementUse use(m_selectKey);
    bindText(m_selectKey, 1, key);
    const int rc = sqlite3_step(m_selectKey);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        log::warn("could not read '" + key + "' from the profile: " + sqlite3_errmsg(m_db));
    }
    return rc == SQLITE_ROW;
}

int PrefsStore::getInt(const std::string& key, int fallback) const {
    if (m_db == nullptr) return fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::Int);
    return row != nullptr ? sqlite3_column_int(row, 0) : fallback;
}

float PrefsStore::getFloat(const std::string& key, float fallback) const {
    if (m_db == nullptr) return fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::Float);
    return row != nullptr ? static_cast<float>(sqlite3_column_double(row, 0)) : fallback;
}

std::string PrefsStore::getString(const std::string& key, const std::string& fallback) const {
    if (m_db == nullptr) return fallback;
    StatementUse use(m_selectValue);
    sqlite3_stmt* row = lookUp(key, Kind::String);
    return row != nullptr ? columnBytes(row, 0) : fallback;
}

template <typename BindValue> void PrefsStore::write(const std::string& key, Kind kind, BindValue bindValue) {
    if (m_db == nullptr) {
        log::warn("no profile is open; '" + key + "' was not saved");
        return;
    }
    StatementUse use(m_upsert);
    bindText(m_upsert, 1, key);
    sqlite3_bind_text(m_upsert, 2, kindName(kind), -1, SQLITE_STATIC);
    bindValue(m_upsert, 3);
    // One statement outside any transaction commits on its own before step returns. A failure
    // (disk full, say) rolls that one write back and the game carries on with the old value.
    if (sqlite3_step(m_upsert) != SQLITE_DONE) {
        log::warn("could not save '" + key + "' to the profile: " + sqlite3_errmsg(m_db));
        if (m_transactionDepth > 0) m_transactionFailed = true;
    }
}

bool PrefsStore::transaction(const std::function<void()>& writes) {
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
    if (execute(m_db, "BEGIN IMMEDIATE") != SQLITE_OK) {
        log::warn(std::string("could not start a profile transaction: ") + sqlite3_errmsg(m_db));
        return false;
    }
    m_transactionDepth = 1;
    m_transactionFailed = false;
    writes();
    m_transactionDepth = 0;
    if (!m_transactionFailed && execute(m_db, "COMMIT") == SQLITE_OK) return true;
    log::warn(std::string("a group of profile changes was not saved: ") + sqlite3_errmsg(m_db));
    execute(m_db, "ROLLBACK");
    m_transactionFailed = false;
    return false;
}

void PrefsStore::setInt(const std::string& key, int value) {
    write(key, Kind::Int, [value](sqlite3_stmt* stmt, int index) { sqlite3_bind_int(stmt, index, value); });
}

void PrefsStore::setFloat(const std::string& key, float value) {
    // SQLite would store NaN as NULL, which is no float at all.
    if (std::isnan(value)) {
        log::warn("'" + key + "' was not saved to the profile: the value is not a number");
        return;
    }
    write(key, Kind::Float,
          [value](sqlite3_stmt* stmt, int index) { sqlite3_bind_double(stmt, index, value); });
}

void PrefsStore::setString(const std::string& key, const std::string& value) {
    write(key, Kind::String, [&value](sqlite3_stmt* stmt, int index) { bindText(stmt, index, value); });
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
        switch (entry.kind) {
        case Kind::Int:
            entry.value = std::to_string(sqlite3_column_int(m_selectAll, 2));
            break;
        case Kind::Float:
            entry.value = formatFloat(static_cast<float>(sqlite3_column_double(m_selectAll, 2)));
            break;
        case Kind::String:
            entry.value = columnBytes(m_selectAll, 2);
            break;
        }
        entries.push_back(std::move(entry));
    }
    if (rc != SQLITE_DONE) log::warn(std::string("could not list the profile: ") + sqlite3_errmsg(m_db));
    return entries;
}

} // namespace sm
