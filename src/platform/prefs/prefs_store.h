// The preferences store: the player's profile as one SQLite table of typed keys. Every set is committed
// before it returns, so the game never saves or flushes; a damaged profile found at launch is moved
// aside and replaced by the copy the previous launch took. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <system_error>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace sm {

class PrefsStore {
public:
    // The value kind a key was last written with; a key keeps it for its life.
    enum class Kind { Int, Float, String };

    // One key as listed by all(): the value as text (floats in their shortest exact form).
    struct Entry {
        std::string key;
        Kind kind = Kind::Int;
        std::string value;
    };

    // What open() did. `error` is one line for the caller to print before exiting; `notes` are
    // messages for the player (a damaged profile moved aside, a copy restored).
    struct OpenResult {
        bool ok = false;
        std::string error;
        std::vector<std::string> notes;
    };

    PrefsStore();
    // Closes the store; if it is the current store, current() falls back to a throwaway one.
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    // Opens (creating folders and file as needed) the profile at `path`, or an unsaved store for
    // ":memory:". Checks the file, recovers a damaged one, then copies it aside as the last good copy.
    // A path through symbolic links is followed to the file they lead to, and the lock, the copies
    // and the repair all work beside that file.
    OpenResult open(const std::string& path);
    // How the game rides out another program holding the file locked: from the first write refused
    // for it, no write waits for the lock on the calling thread. Writes (and groups) are kept in
    // order, read back by the getters at once, and saved by a thread of the store as soon as the lock
    // is let go; close() gives them a last two seconds. Without it (the profile commands), a write
    // waits up to a second for the lock and is then refused.
    void keepWritesWhileLocked();
    // How many kept writes have not reached the file yet.
    std::size_t unsavedWrites() const;
    // Closes the file; later reads give their fallbacks and sets are dropped with a logged line.
    void close();
    // Whether open() succeeded and close() has not been called since.
    bool isOpen() const { return m_db != nullptr; }
    // The open profile's absolute path, or ":memory:"; empty when not open.
    const std::string& path() const { return m_path; }

    // Whether the key holds a value of any kind.
    bool hasKey(const std::string& key) const;
    // The key's int, or `fallback` when it is absent, holds another kind or does not fit 32 bits.
    int getInt(const std::string& key, int fallback = 0) const;
    // The key's int with all its 64 bits (a time in Unix seconds), or `fallback` when it is absent or
    // holds another kind. Values written by setInt read the same.
    std::int64_t getInt64(const std::string& key, std::int64_t fallback = 0) const;
    // The key's float, or `fallback` when it is absent or holds another kind.
    float getFloat(const std::string& key, float fallback = 0) const;
    // The key's string, or `fallback` when it is absent or holds another kind.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    // Writes an int, committed before returning; a key that held another kind becomes an int. A write
    // that fails (disk full, or another program holding the file locked past a one-second wait) is
    // logged, leaves the old value and returns false; the same holds for the other sets. While the
    // file stays locked, only the first refused write is logged.
    bool setInt(const std::string& key, int value);
    // Writes an int of 64 bits (a time in Unix seconds); the kind is "int", as for setInt.
    bool setInt64(const std::string& key, std::int64_t value);
    // Writes a float, committed before returning; NaN is refused (logged, old value kept).
    bool setFloat(const std::string& key, float value);
    // Writes a string, committed before returning; a key that held another kind becomes a string.
    bool setString(const std::string& key, const std::string& value);
    // The key's kind and value as all() shows them; nullopt when it is absent.
    std::optional<Entry> entry(const std::string& key) const;
    // Runs `writes` as one transaction: the sets made inside it land together, or none of them does
    // when one fails (or the program dies before the end). A call inside another joins the outer one,
    // which alone commits. True when the writes were committed (or joined an outer call that has
    // seen no failure so far).
    bool transaction(const std::function<void()>& writes);
    // Every key with its kind and value, sorted by key (byte order); for the profile dump.
    std::vector<Entry> all() const;
    // A number that moves on whenever a value read from this store may have changed: every set
    // (saved, kept for a lock or refused), the end of every group, open and close, and a commit by
    // another program, which is looked for once a frame (Time::frameCount()). No two stores share
    // a number. Values read every frame are kept by their readers while it stays the same.
    std::uint64_t revision() const;

    // "int", "float" or "string".
    static const char* kindName(Kind kind);
    // $XDG_DATA_HOME/sketchmobile/profile.db, else $HOME/.local/share/sketchmobile/profile.db;
    // empty when neither variable nor the user's home directory is known.
    static std::string defaultPath();
    // `path` made absolute with every symbolic link in it followed, a dangling last link included
    // (to the file it names, which opening creates). The profile is worked on under this name.
    static std::string resolvePath(const std::string& path, std::error_code& ec);
    // Whether a launch stopped in the middle of repairing the profile at `path` left its prepared
    // replacement waiting; open() finishes such a repair before anything else.
    static bool repairPending(const std::string& path);
    // The store the game reads and writes; an unsaved in-memory one (with a warning) if none was set.
    static PrefsStore& current();
    // Makes `store` the current store (nullptr to unset); the caller keeps ownership.
    static void setCurrent(PrefsStore* store);

private:
    enum class Outcome { Ok, Damaged, Failed };
    struct Value; // one value of any kind, as written
    struct Kept;  // writes kept while another program holds the file locked, and their saver
    struct Attempt {
        Outcome outcome = Outcome::Ok;
        std::string detail;
    };

    Attempt connect(const std::string& path, bool missingTableIsDamage);
    bool prepareStatements();
    void finalizeStatements();
    bool recoverDamaged(const std::string& detail, OpenResult& result);
    bool finishRepair(const std::string& head, const std::string& tail, OpenResult& result);
    void takeBackup() const;
    bool write(const std::string& key, const Value& value);
    void startKeeping();
    bool keep(const std::string& key, const Value& value);
    bool keptValue(const std::string& key, Value& value) const;
    void stopKeeping();
    sqlite3_stmt* lookUp(const std::string& key, Kind kind) const;

    void changed() const { m_revision = ++s_revisions; }
    // Moves the revision on when it goes out of scope, however the work it guards ends.
    struct ChangedOnExit {
        const PrefsStore& store;
        ~ChangedOnExit() { store.changed(); }
    };

    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_dataVersion = nullptr;
    static inline std::uint64_t s_revisions = 0;
    mutable std::uint64_t m_revision = ++s_revisions;
    mutable std::uint64_t m_foreignCheckedAt = UINT64_MAX; // the frame of the last look for commits
    mutable std::int64_t m_foreignVersion = -1;            // what SQLite's data_version said then
    sqlite3_stmt* m_selectValue = nullptr;
    sqlite3_stmt* m_selectKey = nullptr;
    sqlite3_stmt* m_upsert = nullptr;
    sqlite3_stmt* m_selectAll = nullptr;
    sqlite3_stmt* m_selectEntry = nullptr;
    std::string m_path;
    bool m_lockReported = false;
    int m_transactionDepth = 0;      // nesting of transaction() calls
    bool m_transactionFailed = false; // a set inside the open transaction failed
    bool m_keepWhileLocked = false;   // keepWritesWhileLocked() was called
    bool m_keepingGroup = false;      // the open transaction's writes are being kept, not written
    std::unique_ptr<Kept> m_kept;
};

// A value worked out from the profile and kept by its reader until the store's revision moves:
// for what is asked every frame.
template <class T> class ProfileValue {
public:
    template <class Read> const T& get(const PrefsStore& store, Read&& read) {
        if (const std::uint64_t revision = store.revision(); revision != m_readAt) {
            m_value = read();
            m_readAt = revision;
        }
        return m_value;
    }

private:
    T m_value{};
    std::uint64_t m_readAt = 0; // the revision it was worked out at; 0: not yet (revisions start at 1)
};

} // namespace sm
