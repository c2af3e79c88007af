// The profile among other programs and other names: writes kept while another program holds the file
// locked, a profile reached through symbolic links, the lock file's own faults, times past 2038.
#include "platform/prefs/prefs_store.h"

#include "prefs_test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <sys/wait.h>

namespace fs = std::filesystem;

namespace sm {
namespace {

// Another program's connection that holds the write lock until released.
class ForeignLock {
public:
    explicit ForeignLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &m_db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(m_db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~ForeignLock() { release(); }
    void release() {
        if (m_db == nullptr) return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
    }

private:
    sqlite3* m_db = nullptr;
};

// What the file itself holds for `key`, read by a connection of its own ("" when absent).
std::string onDisk(const std::string& path, const std::string& key) {
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ?1", -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return value;
}

bool waitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// Under another program's lock every write succeeds at once for the game, reads back as written, and
// reaches the file in order, groups whole, once the lock is let go.
TEST(PrefsKeptWrites, WritesUnderAForeignLockAreKeptAndSavedWhenItEnds) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    test::launchAndSet(path, "level", 3);
    std::string errors;
    const int status = test::runInChild(
        [&] {
            PrefsStore store;
            if (!store.open(path).ok) return 2;
            store.keepWritesWhileLocked();
            ForeignLock lock(path);
            bool all = store.setInt("level", 4);
            all = store.setString("first_ad", "after_2") && all;
            all = store.transaction([&] {
                store.setInt("money", store.getInt("money") + 100);
                store.setInt("money", store.getInt("money") + 50); // a group reads its own writes
                store.setFloat("punch_1", 1.5f);
            }) && all;
            all = store.setInt("level", 5) && all; // the newer value wins, in the file too
            if (!all) return 3;
            if (store.getInt("level") != 5 || store.getInt("money") != 150 || store.getString("first_ad") != "after_2" ||
                store.getFloat("punch_1") != 1.5f || !store.hasKey("first_ad"))
                return 4;
            if (!store.entry("money") || store.entry("money")->value != "150") return 5;
            if (store.unsavedWrites() != 6) return 6;
            if (onDisk(path, "level") != "3" || !onDisk(path, "money").empty()) return 7;
            lock.release();
            if (!waitUntil([&] { return store.unsavedWrites() == 0; })) return 8;
            if (onDisk(path, "level") != "5" || onDisk(path, "money") != "150" || onDisk(path, "first_ad") != "after_2")
                return 9;
            // Back to direct writes.
            if (!store.setInt("cups", 1) || onDisk(path, "cups") != "1") return 10;
            return 0;
        },
        &errors);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << "said once: " << errors;
    EXPECT_NE(errors.find("saves them once it lets go"), std::string::npos) << errors;
}

// A lock never let go: closing gives the saver its last chance, then says what was lost; the file
// keeps what it had.
TEST(PrefsKeptWrites, WritesStillLockedAtCloseAreReportedLost) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    test::launchAndSet(path, "level", 3);
    std::string errors;
    const int status = test::runInChild(
        [&] {
            ForeignLock lock(path);
            {
                PrefsStore store;
                if (!store.open(path).ok) return 2;
                store.keepWritesWhileLocked();
                store.setInt("level", 4);
                store.setInt("money", 7);
            }
            lock.release();
            return onDisk(path, "level") == "3" ? 0 : 3;
        },
        &errors);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    EXPECT_NE(errors.find("2 changes were not saved"), std::string::npos) << errors;
}

// Times in Unix seconds keep all 64 bits; values written as 32-bit ints read the same as before.
TEST(PrefsStore, TimesKeepAllSixtyFourBits) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    struct Case {
        const char* key;
        std::int64_t value;
        bool as32;
    };
    const Case cases[] = {{"next_spin", 2147480000LL + 21600, false},
                          {"far", 253402300799LL, false},
                          {"before_1970", -86400, false},
                          {"old_spin", 1700000000, true},
                          {"old_negative", -5, true}};
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        for (const Case& c : cases) {
            if (c.as32) store.setInt(c.key, static_cast<int>(c.value));
            else store.setInt64(c.key, c.value);
        }
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(path).ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(store.getInt64(c.key), c.value);
        EXPECT_EQ(store.entry(c.key)->kind, PrefsStore::Kind::Int);
        if (c.as32) {
            EXPECT_EQ(store.getInt(c.key), c.value) << "a 32-bit value reads as before";
        }
    }
    EXPECT_EQ(store.getInt64("missing", -1), -1);
    store.setString("text", "2147483648");
    EXPECT_EQ(store.getInt64("text", -1), -1) << "another kind gives the fallback";
}

// However the profile is reached, the file, its lock, its copy and its repair are beside the file
// the links lead to, and the links stay links.
TEST(PrefsStore, AProfileReachedThroughLinksIsWorkedOnWhereItLies) {
    struct Case {
        const char* why;
        std::function<std::string(const fs::path&)> reach; // makes the links; returns the name given
    };
    const Case cases[] = {
        {"a relative link to the file, dangling at first",
         [](const fs::path& d) {
             fs::create_symlink("real/profile.db", d / "link.db");
             return (d / "link.db").string();
         }},
        {"an absolute link",
         [](const fs::path& d) {
             fs::create_symlink(d / "real" / "profile.db", d / "link.db");
             return (d / "link.db").string();
         }},
        {"a linked folder",
         [](const fs::path& d) {
             fs::create_directory_symlink(d / "real", d / "linked");
             return (d / "linked" / "profile.db").string();
         }},
        {"a link to a link",
         [](const fs::path& d) {
             fs::create_symlink("real/profile.db", d / "first.db");
             fs::create_symlink("first.db", d / "link.db");
             return (d / "link.db").string();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        fs::create_directory(dir.path() / "real");
        const std::string name = c.reach(dir.path());
        const std::string real = (fs::canonical(dir.path()) / "real" / "profile.db").string();

        test::launchAndSet(name, "level", 7);
        test::launchAndSet(name, "money", 20); // this launch's copy holds level 7
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(real)));
        for (const char* companion : {".backup", ".lock"}) EXPECT_TRUE(fs::exists(real + companion)) << companion;
        EXPECT_EQ(test::filesStartingWith(dir.path(), "link.db").size(), fs::exists(dir.path() / "link.db") ? 1u : 0u)
            << "nothing beside the link";

        test::writeBytes(real, test::garbage(8192));
        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(name);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(store.path(), real);
        EXPECT_EQ(store.getInt("level"), 7) << "the copy came back";
        EXPECT_FALSE(test::filesStartingWith(dir.path() / "real", "profile.db.damaged").empty());
        store.close();
        const fs::path given(name);
        EXPECT_TRUE(fs::is_symlink(given) || fs::is_symlink(given.parent_path())) << "the link is still a link";
        EXPECT_EQ(fs::canonical(name).string(), real);
    }
}

// Whatever keeps the lock file from being made, the launch stops with a line that says what.
TEST(PrefsStore, ALockFileThatCannotBeMadeIsNamedInTheError) {
    struct Case {
        const char* why;
        std::function<std::string(const fs::path&)> make; // returns the profile's path
        const char* says;
    };
    const Case cases[] = {
        {"a folder at the lock's name",
         [](const fs::path& d) {
             fs::create_directory(d / "p.db.lock");
             return (d / "p.db").string();
         },
         "a folder stands at its name"},
        {"a dangling link at the lock's name",
         [](const fs::path& d) {
             fs::create_symlink(d / "gone" / "x", d / "p.db.lock");
             return (d / "p.db").string();
         },
         "symbolic link to"},
        {"a profile name that leaves no room for the lock's ending",
         [](const fs::path& d) { return (d / (std::string(251, 'p') + ".db")).string(); },
         "over the 255 a file name may have"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string path = c.make(dir.path());
        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        EXPECT_FALSE(opened.ok);
        EXPECT_NE(opened.error.find(".lock"), std::string::npos) << opened.error;
        EXPECT_NE(opened.error.find(c.says), std::string::npos) << opened.error;
        EXPECT_FALSE(fs::exists(path)) << "nothing was written";
    }
}

} // namespace
} // namespace sm
