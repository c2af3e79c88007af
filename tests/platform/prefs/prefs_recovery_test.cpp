// A damaged profile is moved aside and the launch copy restored; an unwritable one stops the launch
// without touching what was saved.
#include "platform/prefs/prefs_store.h"

#include "prefs_test_support.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <csignal>
#include <filesystem>
#include <regex>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm {
namespace {

using test::garbage;
using test::readBytes;
using test::writeBytes;

// Two launches: the first saves level 7; the second opens (its launch copy holds 7) and saves 8.
// A profile of some size, so there are pages beyond the first to damage.
void playTwoLaunches(const std::string& path) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        store.setInt("level", 7);
        // Three hundred values of 100 bytes take more than 30000 bytes, which is over seven pages
        // of 4096. scribbleOverOnePage() needs more than six.
        for (int i = 0; i < 300; ++i)
            store.setString("slot_name_" + std::to_string(i), std::string(100, 'w'));
    }
    test::launchAndSet(path, "level", 8);
}

// Replaces the whole content, so not even the SQLite header is left to recognise.
void overwriteWithGarbage(const std::string& path) {
    writeBytes(path, garbage(8192));
}
// Cuts inside a page and not on a boundary: 40960 bytes become 16384 + 100 = 16484, four whole
// pages of 4096 and a fragment of the fifth.
void truncateToPart(const std::string& path) {
    fs::resize_file(path, fs::file_size(path) * 2 / 5 + 100);
}
// The SQLite header is 100 bytes long, so 60 bytes end inside it.
void truncateToHeader(const std::string& path) {
    fs::resize_file(path, 60);
}
// SQLite takes an empty file for a new, empty database and reports no error, so this loss has to
// be noticed in some other way than a failed read.
void truncateToNothing(const std::string& path) {
    fs::resize_file(path, 0);
}
// Overwrites bytes 16384 to 20479, the fifth page. The first page with the header stays good, so
// the file still opens as a database.
void scribbleOverOnePage(const std::string& path) {
    constexpr std::size_t kPage = 4096;
    std::string bytes = readBytes(path);
    ASSERT_GT(bytes.size(), 6 * kPage) << "the profile is too small to have a fifth page";
    bytes.replace(4 * kPage, kPage, garbage(kPage, 11));
    writeBytes(path, bytes);
}

// The header's count of free pages: the file reads fine, only the check sees the lie.
void miscountFreePages(const std::string& path) {
    // SQLite keeps the number with its high byte first, so these four bytes read as 5. The
    // explicit length is needed because the string would otherwise end at the first zero byte.
    std::string bytes = readBytes(path);
    bytes.replace(36, 4, std::string("\0\0\0\5", 4));
    writeBytes(path, bytes);
}

// Lets failure messages name the first note without reading from an empty list.
std::string noteOf(const PrefsStore::OpenResult& opened) {
    return opened.notes.empty() ? "" : opened.notes[0];
}

// Each case plays two launches, damages the file and opens it again. The result depends on two
// things: whether the file counts as damaged, and whether a launch copy is there to restore.
TEST(PrefsRecovery, DamagedProfileIsMovedAsideAndTheLaunchCopyRestored) {
    struct Case {
        void (*damage)(const std::string&);
        bool keepCopy;
        bool damaged;
        const char* why;
    };
    const Case cases[] = {
        {overwriteWithGarbage, true, true, "garbage bytes: not a database"},
        {overwriteWithGarbage, false, true, "garbage bytes, no copy: fresh profile"},
        {truncateToPart, true, true, "truncated: pages past the end are missing"},
        {truncateToHeader, true, true, "truncated inside the header"},
        {scribbleOverOnePage, true, true, "one page overwritten: found by the quick check"},
        {scribbleOverOnePage, false, true, "one page overwritten, no copy: fresh profile"},
        {miscountFreePages, true, true, "readable but inconsistent: found by the quick check alone"},
        {truncateToNothing, true, true, "emptied file while a copy exists: the profile was lost"},
        {truncateToNothing, false, false, "emptied file at first launch: nothing to recover, no alarm"},
    };
    // The name set aside ends in eight digits, six digits and an optional number, as in
    // profile.db.damaged-20260101-000000.
    const std::regex asideName(R"(profile\.db\.damaged-\d{8}-\d{6}(-\d+)?)");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string path = dir.file("profile.db");
        playTwoLaunches(path);
        // Must come before open(), which is where the store looks for the copy.
        if (!c.keepCopy) fs::remove(dir.file("profile.db.backup"));
        c.damage(path);
        // Read before open(), which moves the file, so the bytes kept aside can be compared with
        // the damaged ones.
        const std::string damagedBytes = readBytes(path);

        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        // An empty file with no copy beside it looks like a first launch, so the store must start
        // without a note, and the checks on files set aside do not apply.
        if (!c.damaged) {
            EXPECT_TRUE(opened.notes.empty()) << noteOf(opened);
            EXPECT_FALSE(store.hasKey("level"));
            continue;
        }
        ASSERT_EQ(opened.notes.size(), 1u);
        const std::string& note = opened.notes[0];
        EXPECT_NE(note.find("profile " + path + " was damaged"), std::string::npos) << note;
        const std::vector<std::string> aside = test::filesStartingWith(dir.path(), "profile.db.damaged");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_TRUE(std::regex_match(aside[0], asideName)) << aside[0];
        EXPECT_NE(note.find("moved aside to " + dir.file(aside[0])), std::string::npos) << note;
        EXPECT_EQ(readBytes(dir.file(aside[0])), damagedBytes) << "the damaged file is kept as it was";
        if (c.keepCopy) {
            EXPECT_NE(note.find("restored the copy taken at launch"), std::string::npos) << note;
            // The copy was taken when the second launch opened the profile, before it saved 8, so
            // 7 is the value that comes back.
            EXPECT_EQ(store.getInt("level"), 7) << "the value from the second launch's start";
            EXPECT_EQ(store.getString("slot_name_299").size(), 100u);
        } else {
            EXPECT_NE(note.find("starting a fresh profile"), std::string::npos) << note;
            EXPECT_TRUE(store.all().empty());
        }
        // A save followed by another open shows that the recovered profile accepts writes and
        // passes the check of the next launch.
        store.setInt("money", 30);
        store.close();

        PrefsStore again;
        const PrefsStore::OpenResult reopened = again.open(path);
        ASSERT_TRUE(reopened.ok) << reopened.error;
        EXPECT_TRUE(reopened.notes.empty()) << "the recovered profile is damaged: " << noteOf(reopened);
        EXPECT_EQ(again.getInt("money"), 30);
    }
}

// A killed launch leaves its last writes in the write-ahead log beside the profile. If the profile
// is then found damaged, that log belongs to the damaged file and must go with it: replayed into
// the restored copy it would bring back pages of the damaged file.
TEST(PrefsRecovery, LogOfDamagedProfileGoesAsideWithIt) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    playTwoLaunches(path);
    // The child must die by SIGKILL. A normal close would let SQLite move the log into the profile
    // and delete it, and there would be no log to test.
    const int status = test::runInChild([&] {
        PrefsStore store;
        if (!store.open(path).ok) return 2; // its launch copy holds 8
        for (int i = 0; i < 50; ++i)
            store.setInt("level", 100 + i);
        raise(SIGKILL);
        return 3;
    });
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_GT(fs::file_size(dir.file("profile.db-wal")), 0u) << "the killed launch left no log";
    // Saved before the store is opened, to compare with the log that goes aside.
    const std::string log = readBytes(dir.file("profile.db-wal"));
    // Pages the log holds read from the log, so the damage goes everywhere else: all but the header.
    std::string bytes = readBytes(path);
    // The first page is kept, so the file is still recognised as a database and its log still
    // belongs to it.
    bytes.replace(4096, bytes.size() - 4096, garbage(bytes.size() - 4096));
    writeBytes(path, bytes);

    {
        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        ASSERT_EQ(opened.notes.size(), 1u);
        // The killed launch took its copy on opening, when level was 8. The values from 100 up
        // were only in the log and go aside with it.
        EXPECT_EQ(store.getInt("level"), 8);
        const std::vector<std::string> aside = test::filesStartingWith(dir.path(), "profile.db.damaged");
        ASSERT_EQ(aside.size(), 2u) << "the file and its log";
        // SQLite finds a log by the database's name plus -wal, so the two must keep matching
        // names. This line expects aside[0] to be the database, whose name is the shorter.
        EXPECT_EQ(readBytes(dir.file(aside[0] + "-wal")), log);
    }
    // A second launch finds nothing to repair and still reads 8, so no pages of the old log got
    // into the restored profile.
    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_TRUE(opened.notes.empty()) << noteOf(opened);
    EXPECT_EQ(store.getInt("level"), 8);
}

// Runs SQL on a file directly, as some other program would.
void runSql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    // sqlite3_open creates a missing file, and the callers use that to make a database from
    // nothing.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK)
        << (message ? message : "");
    // The error text belongs to SQLite and has to be released with its own function, after the
    // failure message has used it. Passing null is allowed.
    sqlite3_free(message);
    sqlite3_close(db);
}

// Another program's database under the profile's name is never written into: it goes aside byte for
// byte, and the launch copy (or a fresh profile) takes its place.
TEST(PrefsRecovery, ForeignDatabaseIsSetAsideUntouched) {
    // The cases differ in what gives the file away: tables that are not ours, or a stamp that is
    // not ours. The stamp decides even when the table has the right name or there are no tables at
    // all.
    struct Case {
        const char* sql;
        bool keepCopy;
        const char* why;
    };
    const Case cases[] = {
        {"CREATE TABLE users (name TEXT); INSERT INTO users VALUES ('ann')", true, "other tables, no stamp"},
        {"CREATE TABLE users (name TEXT)", false, "other tables, no copy: fresh profile"},
        {"PRAGMA application_id = 1234; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT "
         "NULL,"
         " value NOT NULL) WITHOUT ROWID",
         true, "a table of our name, but another program's stamp"},
        {"PRAGMA application_id = 99", true, "another program's stamp on an empty database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        const std::string path = dir.file("profile.db");
        playTwoLaunches(path);
        if (!c.keepCopy) fs::remove(dir.file("profile.db.backup"));
        fs::remove(path);
        // The old log goes together with the old profile; left in place, it would lie beside the
        // new database under a matching name.
        fs::remove(path + "-wal");
        fs::remove(path + "-shm");
        runSql(path, c.sql);
        // Taken after runSql() has closed the file, so nothing but the store could change the
        // bytes from here on.
        const std::string foreignBytes = readBytes(path);

        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_NE(noteOf(opened).find("another program's database"), std::string::npos) << noteOf(opened);
        const std::vector<std::string> aside = test::filesStartingWith(dir.path(), "profile.db.damaged");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readBytes(dir.file(aside[0])), foreignBytes)
            << "the other program's file is kept as it was";
        // Without a copy the fresh profile has no level, and getInt() gives 0 for a missing key.
        EXPECT_EQ(store.getInt("level"), c.keepCopy ? 7 : 0);
        store.close();
        // The replacement must not be taken for a foreign file in its turn, or each launch would
        // set the profile aside again.
        PrefsStore again;
        const PrefsStore::OpenResult reopened = again.open(path);
        ASSERT_TRUE(reopened.ok) << reopened.error;
        EXPECT_TRUE(reopened.notes.empty()) << "the replacement carries our stamp: " << noteOf(reopened);
    }
}

// Profiles written before the stamp existed hold the profile table alone; they are ours and keep
// every value.
TEST(PrefsRecovery, UnstampedProfileIsKeptAndStamped) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    // Builds the old kind of profile by hand: the one table, and no application_id set.
    runSql(
        path,
        "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, kind TEXT NOT NULL, value NOT NULL,"
        " CHECK ((kind = 'int' AND typeof(value) = 'integer') OR (kind = 'float' AND typeof(value) = 'real')"
        " OR (kind = 'string' AND typeof(value) = 'text'))) WITHOUT ROWID;"
        " INSERT INTO prefs VALUES ('level', 'int', 12)");
    // The first launch has to accept a file without a stamp; the second opens what the first left.
    // Neither may report anything or lose the value.
    for (int launch = 0; launch < 2; ++launch) {
        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_TRUE(opened.notes.empty()) << noteOf(opened);
        EXPECT_EQ(store.getInt("level"), 12);
    }
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "profile.db.damaged").empty());
}

// A launch stopped after it set the damaged file aside, before the copy took its place: the next
// launch finishes the repair rather than starting an empty profile over the good copy.
TEST(PrefsRecovery, RepairInterruptedAfterTheMoveIsFinished) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    playTwoLaunches(path);
    // These steps recreate by hand what such a launch leaves on disk: a restore file ready, the
    // old profile renamed, and nothing under the profile's own name.
    fs::copy_file(dir.file("profile.db.backup"), dir.file("profile.db.restore-tmp"));
    fs::rename(path, dir.file("profile.db.damaged-20260101-000000"));
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");

    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_NE(noteOf(opened).find("restored the copy"), std::string::npos) << noteOf(opened);
    // The file that was renamed holds 8 and the copy holds 7, so this value shows which of them
    // was used.
    EXPECT_EQ(store.getInt("level"), 7);
    EXPECT_FALSE(fs::exists(dir.file("profile.db.restore-tmp")));
    PrefsStore copy;
    ASSERT_TRUE(copy.open(dir.file("profile.db.backup")).ok);
    // Had the launch begun an empty profile and copied that, the good copy would have been
    // replaced and level would be gone.
    EXPECT_EQ(copy.getInt("level"), 7);
}

// The profile and its copy are damaged in different ways, so the store has to check the copy
// before restoring it. A damaged copy is kept aside too.
TEST(PrefsRecovery, DamagedLaunchCopyIsSetAsideAndAFreshProfileStarted) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    playTwoLaunches(path);
    overwriteWithGarbage(path);
    scribbleOverOnePage(dir.file("profile.db.backup"));

    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    const std::string note = noteOf(opened);
    EXPECT_NE(note.find("was damaged too"), std::string::npos) << note;
    EXPECT_NE(note.find("starting a fresh profile"), std::string::npos) << note;
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(test::filesStartingWith(dir.path(), "profile.db.backup.damaged").size(), 1u);
    EXPECT_TRUE(fs::exists(dir.file("profile.db.backup"))) << "the fresh profile has its own copy";
}

TEST(PrefsRecovery, HalfWrittenCopyFromACrashDoesNotStopLaterCopies) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    test::launchAndSet(path, "level", 7);
    // Stands for a launch that died while writing its copy. The leftover has the name the next
    // copy is written under, so it must not block that one.
    writeBytes(dir.file("profile.db.backup-tmp"), garbage(3000));
    test::launchAndSet(path, "level", 8); // its copy must hold 7
    EXPECT_FALSE(fs::exists(dir.file("profile.db.backup-tmp")));
    // Damaging the profile forces a restore, which brings the content of the copy into view. If
    // the second launch had failed to take its copy, 7 would not come back.
    overwriteWithGarbage(path);

    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_EQ(store.getInt("level"), 7) << noteOf(opened);
}

// The outcome of open() in a child without root's power to write anywhere.
struct ChildOpen {
    bool ok = false;
    std::string error;
};

// Opens the profile in a child and brings the result back in two ways: the exit code says whether
// it opened, and the error text comes through stderr.
ChildOpen openUnprivileged(const std::string& path) {
    std::string output;
    const int status = test::runInChild(
        [&] {
            // Root ignores permission bits, and the read-only cases would then open without an
            // error. The group is changed first, because a process that has given up root can no
            // longer change it. None of this can be undone, hence the child.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) return 9;
            PrefsStore store;
            const PrefsStore::OpenResult opened = store.open(path);
            // Printed without a line break at the end, which is what makes it the last line of the
            // output.
            std::fprintf(stderr, "%s", opened.error.c_str());
            return opened.ok ? 0 : 1;
        },
        &output);
    ChildOpen result;
    // Codes above 1 and deaths by signal mean that the attempt itself went wrong. The text put
    // here does not pass for a refusal by the store, so the caller's check on the message fails.
    if (!WIFEXITED(status) || WEXITSTATUS(status) > 1) {
        result.error = "child failed, status " + std::to_string(status) + ": " + output;
        return result;
    }
    result.ok = WEXITSTATUS(status) == 0;
    // The child's stderr also carries the store's own log lines; the error is the last line.
    const std::size_t lastLine = output.rfind('\n');
    // From a log line, a line break and then "x is read-only", this keeps "x is read-only". Output
    // without a line break is taken whole.
    result.error = lastLine == std::string::npos ? output : output.substr(lastLine + 1);
    return result;
}

TEST(PrefsRecovery, UnwritableLocationIsAnErrorAndLosesNothing) {
    struct Case {
        const char* name;
        const char* expectedError;
        const char* why;
    };
    // The names choose the setup in the branches below, so a name changed here must be changed
    // there too.
    const Case cases[] = {
        {"file in the way", "cannot create the profile folder", "a folder on the path is a file"},
        {"folder as profile", "is not a file", "the profile's name is taken by a folder"},
        {"read-only file", "is read-only", "the profile file is write-protected"},
        {"read-only folder", "cannot", "the folder cannot take the write-ahead log"},
        {"damaged in read-only folder", "is damaged", "damaged but nothing can be set aside or restored"},
        {"no home", "no place for the profile", "neither XDG_DATA_HOME nor HOME"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        test::TempDir dir;
        // Other users may pass through the folder but not list it, which is enough for the child
        // without root's rights to reach the profile by its path.
        fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        const fs::path folder = dir.path() / "sketchmobile";
        fs::create_directory(folder);
        std::string path = (folder / "profile.db").string();
        std::string keptBytes;
        const std::string name = c.name;
        if (name == "file in the way") {
            writeBytes((dir.path() / "blocker").string(), "x");
            // One of the parents in this path is a plain file, so the folder for the profile
            // cannot be made.
            path = (dir.path() / "blocker" / "sketchmobile" / "profile.db").string();
        } else if (name == "folder as profile") {
            fs::create_directory(path);
        } else if (name == "no home") {
            path.clear();
        } else {
            test::launchAndSet(path, "level", 7);
            if (name == "damaged in read-only folder") overwriteWithGarbage(path);
            // Read after any damage is done, because untouched here means the same bytes that the
            // store was given.
            keptBytes = readBytes(path);
            if (name == "read-only file") {
                fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            } else {
                // The file itself stays writable for everyone, so that the folder's permissions
                // alone stand in the way.
                fs::permissions(path, fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec &
                                          ~fs::perms::others_exec);
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
            }
        }
        fs::permissions(folder, fs::perms::group_exec | fs::perms::others_exec, fs::perm_options::add);

        const ChildOpen opened = openUnprivileged(path);
        EXPECT_FALSE(opened.ok);
        EXPECT_NE(opened.error.find(c.expectedError), std::string::npos) << opened.error;
        EXPECT_EQ(opened.error.find('\n'), std::string::npos) << "one line for the caller to print";

        // The cases that never saved a profile have nothing to compare.
        if (keptBytes.empty()) continue;
        // The rights come back before the profile is opened again, since the store needs to write
        // both in the folder and to the file.
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add);
        fs::permissions(path, fs::perms::owner_write, fs::perm_options::add);
        EXPECT_EQ(readBytes(path), keptBytes) << "the saved profile is untouched";
        EXPECT_TRUE(test::filesStartingWith(folder, "profile.db.damaged").empty()) << "nothing was moved";
        // With the rights back, opening this one would start a repair and report it, so the checks
        // for a quiet open do not fit.
        if (name == "damaged in read-only folder") continue;
        // Once the obstacle is gone the same profile opens normally with its value, so the refused
        // launch did no harm.
        PrefsStore store;
        const PrefsStore::OpenResult reopened = store.open(path);
        ASSERT_TRUE(reopened.ok) << reopened.error;
        EXPECT_TRUE(reopened.notes.empty()) << noteOf(reopened);
        EXPECT_EQ(store.getInt("level"), 7);
    }
}

} // namespace
} // namespace sm
