// Every state a kill could leave the profile in while an action runs. The profile is moved onto a
// file (in write-ahead-log mode, as the game keeps it) and, after each commit, the database and its
// log are copied aside: a copy is exactly what a launch after a kill between that commit and the
// next one would open. A kill in the middle of a commit leaves the state before it, the copy before.
#pragma once

#include "platform/prefs/prefs_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace game::test {

class CommitPoints {
public:
    using State = std::map<std::string, std::string>; // key -> value as the profile dump shows it

    // Moves every key of `store` onto a profile file in a scratch folder; `store` stays the store
    // the game uses (and may be destroyed before this; the copies stay until this goes).
    explicit CommitPoints(sm::PrefsStore& store) {
        std::string pattern = (std::filesystem::temp_directory_path() / "sm-commits-XXXXXX").string();
        m_dir = ::mkdtemp(pattern.data());
        m_path = (m_dir / "profile.db").string();
        const std::vector<sm::PrefsStore::Entry> keys = store.all();
        store.close();
        static const bool registered = [] {
            sqlite3_auto_extension(reinterpret_cast<void (*)()>(&CommitPoints::onOpen));
            return true;
        }();
        (void)registered;
        s_watching = this;
        s_recorder = this;
        EXPECT_TRUE(store.open(m_path).ok);
        s_watching = nullptr;
        EXPECT_TRUE(m_hooked) << "the profile's connection was not seen";
        store.transaction([&] {
            for (const sm::PrefsStore::Entry& e : keys) {
                switch (e.kind) {
                case sm::PrefsStore::Kind::Int:
                    store.setInt(e.key, std::stoi(e.value));
                    break;
                case sm::PrefsStore::Kind::Float:
                    store.setFloat(e.key, std::stof(e.value));
                    break;
                case sm::PrefsStore::Kind::String:
                    store.setString(e.key, e.value);
                    break;
                }
            }
        });
    }
    ~CommitPoints() {
        s_recorder = nullptr;
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    CommitPoints(const CommitPoints&) = delete;
    CommitPoints& operator=(const CommitPoints&) = delete;

    // From now on every commit is copied; the state at this moment is copy 0.
    void start() {
        m_recording = true;
        copyNow();
    }
    void stop() { m_recording = false; }

    size_t count() const { return m_copies.size(); }
    // The profile file the game writes.
    const std::string& livePath() const { return m_path; }
    // The profile file of copy k, to launch on.
    const std::string& path(size_t k) const { return m_copies.at(k); }
    // Copy k opened as a launch opens it: every key.
    State state(size_t k) const {
        sm::PrefsStore copy;
        EXPECT_TRUE(copy.open(scratchOf(k)).ok);
        State s;
        for (const sm::PrefsStore::Entry& e : copy.all())
            s[e.key] = e.value;
        return s;
    }
    // A fresh file holding copy k, for a launch that may write to it.
    std::string scratchOf(size_t k) const {
        const std::string to =
            (m_dir / ("launch-" + std::to_string(k) + "-" + std::to_string(m_scratches++) + ".db")).string();
        std::filesystem::copy_file(m_copies.at(k), to);
        if (std::filesystem::exists(m_copies.at(k) + "-wal"))
            std::filesystem::copy_file(m_copies.at(k) + "-wal", to + "-wal");
        return to;
    }

    // The value of `key` in a state, "" when absent.
    static std::string at(const State& s, const std::string& key) {
        auto it = s.find(key);
        return it == s.end() ? std::string() : it->second;
    }
    static int intAt(const State& s, const std::string& key) {
        const std::string v = at(s, key);
        return v.empty() ? 0 : std::stoi(v);
    }
    // The state cut to `keys`.
    static State only(const State& s, const std::vector<std::string>& keys) {
        State out;
        for (const std::string& k : keys)
            out[k] = at(s, k);
        return out;
    }

private:
    static int onOpen(sqlite3* db, char**, const sqlite3_api_routines*) {
        CommitPoints* self = s_watching;
        if (self == nullptr) return SQLITE_OK;
        const char* name = sqlite3_db_filename(db, "main");
        std::error_code ec;
        if (name == nullptr || std::filesystem::weakly_canonical(name, ec) !=
                                   std::filesystem::weakly_canonical(self->m_path, ec))
            return SQLITE_OK;
        // The connection sets its automatic checkpoints (which take the log's hook) only after this
        // call, so the log's hook is taken at the first commit instead.
        sqlite3_commit_hook(db, &CommitPoints::beforeCommit, db);
        self->m_hooked = true;
        return SQLITE_OK;
    }
    static int beforeCommit(void* db) {
        // Called after each commit in write-ahead-log mode; taking the hook also stops automatic
        // checkpoints, so the log holds every commit and the copy is the file plus its log.
        if (s_recorder != nullptr)
            sqlite3_wal_hook(static_cast<sqlite3*>(db), &CommitPoints::onCommit, s_recorder);
        return 0;
    }
    static int onCommit(void* arg, sqlite3*, const char*, int) {
        auto* self = static_cast<CommitPoints*>(arg);
        if (self->m_recording) self->copyNow();
        return SQLITE_OK;
    }
    void copyNow() {
        const std::string to = (m_dir / ("commit-" + std::to_string(m_copies.size()) + ".db")).string();
        std::filesystem::copy_file(m_path, to);
        if (std::filesystem::exists(m_path + "-wal"))
            std::filesystem::copy_file(m_path + "-wal", to + "-wal");
        m_copies.push_back(to);
    }

    static inline CommitPoints* s_watching = nullptr; // the open to hook
    static inline CommitPoints* s_recorder = nullptr; // the helper whose profile is hooked
    std::filesystem::path m_dir;
    std::string m_path;
    bool m_hooked = false;
    bool m_recording = false;
    std::vector<std::string> m_copies;
    mutable int m_scratches = 0;
};

} // namespace game::test
