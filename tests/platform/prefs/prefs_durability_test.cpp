// Writes that returned survive the game being killed, and writes that fail do not stop the game.
#include "platform/prefs/prefs_store.h"

#include "prefs_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace sm {
namespace {

// Tests what a profile on disk holds after processes using PrefsStore are killed, run side by side
// or run out of room. Child processes do the risky work, and the parent then opens the same path
// as the next launch would and judges what it finds. Children report through a pipe, their exit
// code or captured stderr. The forked ones leave by _exit, so they never run the parent's test
// cleanup, which would include its temporary folder.
std::string keyFor(int i) {
    return "int level " + std::to_string(i);
}
// Rounds are 100000 apart and indexes stay below 3000, so a value names its round: round 3, key 42
// gives 300042. A value left from an earlier round therefore counts as a lost write.
int valueFor(int round, int i) {
    return round * 100000 + i;
}

// A pipe read may return fewer bytes than asked for, hence the loop. False means end of file, an
// error or a marker cut short; `marker` may then be partly overwritten, so callers use it only on
// true.
bool readMarker(int fd, int& marker) {
    char* bytes = reinterpret_cast<char*>(&marker);
    std::size_t got = 0;
    while (got < sizeof marker) {
        const ssize_t n = read(fd, bytes + got, sizeof marker - got);
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

// The child sends index i after the write of key i has returned, and the parent kills it at a
// random point. Keys up to the last index received must then hold this round's values; a write
// that was never confirmed may have gone either way.
TEST(PrefsDurability, EveryWriteThatReturnedSurvivesSigkill) {
    constexpr int kKeys = 3000;
    constexpr int kRounds = 8;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    test::TempDir dir;
    const std::string path = dir.file("profile.db");

    for (int round = 1; round <= kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        // fork copies unflushed stdio buffers, and text waiting in them could be printed by both
        // processes.
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            PrefsStore store;
            if (!store.open(path).ok) _exit(2);
            for (int i = 0; i < kKeys; ++i) {
                store.setInt(keyFor(i), valueFor(round, i));
                // The order is the proof: the marker leaves only after setInt has returned.
                if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
            }
            _exit(0);
        }
        // While the parent held a write end, the draining loop below would never reach end of
        // file.
        close(fds[1]);
        // Round 1 is killed before its first write returns: in the middle of opening, possibly while
        // the launch copy is being taken.
        const int killAfter = round == 1 ? 0 : std::uniform_int_distribution<int>(1, kKeys - 1)(rng);
        int last = -1;
        int marker = 0;
        // `last` is an index, so last + 1 is the number of confirmed writes: a killAfter of 5
        // stops at last = 4. In round 1 it is 0 and nothing is waited for.
        while (last + 1 < killAfter && readMarker(fds[0], marker))
            last = marker;
        // A random pause of up to 300 microseconds lets the kill fall inside a write instead of
        // right after a confirmation.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 300)(rng)));
        kill(pid, SIGKILL);
        while (readMarker(fds[0], marker))
            last = marker; // confirmations already in the pipe count too
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        // A fast child may finish all its keys before the signal arrives, so exit code 0 is
        // accepted. Codes 2 and 3 mean a failed open or a failed marker.
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;

        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        ASSERT_TRUE(opened.notes.empty()) << "the killed profile failed its check: " << opened.notes.front();
        int lost = 0, firstLost = -1;
        // With no confirmed write, last is -1 and nothing is compared. The fallback -1 cannot pass
        // for a stored value, as the smallest is 100000.
        for (int i = 0; i <= last; ++i) {
            if (store.getInt(keyFor(i), -1) != valueFor(round, i)) {
                if (lost++ == 0) firstLost = i;
            }
        }
        EXPECT_EQ(lost, 0) << "confirmed writes lost, first " << keyFor(firstLost) << " of " << last + 1;
    }
    EXPECT_TRUE(test::filesStartingWith(dir.path(), "profile.db.damaged").empty());
    EXPECT_FALSE(fs::exists(dir.file("profile.db.backup-tmp")));
}

// A profile worth repairing: level 7 in the launch copy, 8 in the file, then the file destroyed.
void damagedProfileWithCopy(const std::string& path) {
    {
        PrefsStore store;
        // ASSERT returns from this helper only; the calling test goes on with its next line.
        ASSERT_TRUE(store.open(path).ok);
        store.setInt("level", 7);
        for (int i = 0; i < 200; ++i)
            store.setString("slot_name_" + std::to_string(i), std::string(100, 'w'));
    }
    // This launch copies the profile while level is still 7 and then stores 8 in the file. Reading
    // 7 later shows that the value came from the copy.
    test::launchAndSet(path, "level", 8);
    test::writeBytes(path, test::garbage(8192));
    // These companions belong to the database just overwritten. Without them, the garbage and the
    // launch copy are what the repair has to work with.
    std::filesystem::remove(path + "-wal");
    std::filesystem::remove(path + "-shm");
}

// How long one repair takes here, so the kills can be spread over the whole of it.
std::chrono::microseconds repairDuration(const test::TempDir& dir) {
    const std::string path = dir.file("timing.db");
    damagedProfileWithCopy(path);
    const auto start = std::chrono::steady_clock::now();
    // The damage is prepared before the clock starts, and the repair runs in a child because the
    // killed ones do, so the cost of starting a process is included.
    const int status = test::runInChild([&] { return PrefsStore().open(path).ok ? 0 : 1; });
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    return std::chrono::duration_cast<std::chrono::microseconds>(took);
}

// A launch killed at any moment of a repair leaves either the damaged file for the next launch to
// repair, or a repair it finishes: the launch copy's values always come back, and nothing that moved
// aside is lost.
TEST(PrefsDurability, KillDuringARepairNeverLosesTheProfile) {
    constexpr int kRounds = 80;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    test::TempDir dir;
    const auto span = repairDuration(dir);
    int killedMidway = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // A folder for each round keeps the count of files moved aside separate from other rounds.
        const fs::path folder = dir.path() / "r" / std::to_string(round);
        fs::create_directories(folder);
        const std::string path = (folder / "profile.db").string();
        damagedProfileWithCopy(path);
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefsStore store;
            _exit(store.open(path).ok ? 0 : 2);
        }
        // The delay runs to one and a half times the measured repair: for 20 ms, anything from 0
        // to 30 ms. Kills can thus reach the end of a repair that is slower than the measured one.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<long>(0, span.count() * 3 / 2)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0)) << status;
        // A signal alone may have struck before the repair began or after its work was done. A
        // round counts when the disk also shows a file moved aside or an unfinished restore.
        if (WIFSIGNALED(status) && (!test::filesStartingWith(folder, "profile.db.damaged").empty() ||
                                    fs::exists(path + ".restore-tmp"))) {
            ++killedMidway;
        }

        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        ASSERT_EQ(store.getInt("level"), 7) << (opened.notes.empty() ? "" : opened.notes[0]);
        // This was the last string written, so finding it at full length shows more than the first
        // rows came back.
        EXPECT_EQ(store.getString("slot_name_199").size(), 100u);
        store.close();
        // The damaged bytes are kept aside once, whole, wherever the kill fell.
        const std::vector<std::string> aside = test::filesStartingWith(folder, "profile.db.damaged");
        // Exactly one: a second launch finishing the repair must neither lose the damaged file nor
        // move another one aside.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(test::readBytes((folder / aside[0]).string()), test::garbage(8192));
        EXPECT_FALSE(fs::exists(path + ".restore-tmp"));
        EXPECT_FALSE(fs::exists(path + ".restore-partial"));
        PrefsStore copy;
        ASSERT_TRUE(copy.open(path + ".backup").ok);
        EXPECT_EQ(copy.getInt("level"), 7) << "the launch copy is never replaced by a lesser profile";
    }
    EXPECT_GT(killedMidway, 0) << "no kill fell inside a repair; the test proves nothing";
}

// Launches started together on one profile take turns at checking and copying it: each opens it
// cleanly, none reports a failed copy, and the copy left behind is whole.
TEST(PrefsDurability, LaunchesAtTheSameMomentShareOneProfile) {
    constexpr int kLaunches = 6;
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    {
        // Big enough that taking the copy takes a while, so the launches overlap in it.
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        store.setInt("level", 4);
        for (int i = 0; i < 3000; ++i)
            store.setString("slot_name_" + std::to_string(i), std::string(200, 'w'));
    }
    for (int round = 0; round < 2; ++round) {
        std::vector<pid_t> children;
        std::vector<std::string> errorFiles;
        int startGate[2];
        // The pipe serves as a starting gate. Nothing is ever written to it; the children block
        // reading it until the last write end is closed.
        ASSERT_EQ(pipe(startGate), 0);
        for (int i = 0; i < kLaunches; ++i) {
            errorFiles.push_back(dir.file("errors_" + std::to_string(i)));
            std::fflush(nullptr);
            const pid_t pid = fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                // Each child gets its own error file, so a complaint can be traced to the launch
                // that made it.
                if (!std::freopen(errorFiles.back().c_str(), "w", stderr)) _exit(4);
                // A child that kept its copy of the write end would hold the gate shut against
                // itself and the others.
                close(startGate[1]);
                char byte;
                if (read(startGate[0], &byte, 1) != 0) _exit(5); // all start when the gate closes
                // Six children with ten launches each make 60 opens a round. Each child writes a
                // key of its own, so they compete for the file but not for a value.
                for (int launch = 0; launch < 10; ++launch) {
                    PrefsStore store;
                    const PrefsStore::OpenResult opened = store.open(path);
                    if (!opened.ok || !opened.notes.empty()) _exit(1);
                    if (!store.setInt("money_" + std::to_string(i), launch)) _exit(3);
                }
                _exit(0);
            }
            children.push_back(pid);
        }
        close(startGate[0]);
        close(startGate[1]);
        for (std::size_t i = 0; i < children.size(); ++i) {
            int status = 0;
            waitpid(children[i], &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "launch " << i << ", status " << status;
            EXPECT_EQ(test::readBytes(errorFiles[i]), "") << "launch " << i;
        }
    }
    PrefsStore copy;
    ASSERT_TRUE(copy.open(path + ".backup").ok);
    // Level was set before the launches and none of them touches it, so a whole copy must still
    // hold 4.
    EXPECT_EQ(copy.getInt("level"), 4);
}

// The file size limit stands in for a full disk: writes past it fail inside SQLite as they would.
TEST(PrefsDurability, FailedWritesAreLoggedAndTheGameGoesOn) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    test::launchAndSet(path, "level", 7);
    const std::string big(4096, 'x');
    std::string errors;
    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and end with it.
    const int status = test::runInChild(
        [&] {
            PrefsStore store;
            if (!store.open(path).ok) return 2;
            store.setInt("money", 100);
            std::uintmax_t largest = 0;
            // The limit applies to each file separately, so it is based on the larger of the
            // database and its write-ahead log; a missing file is skipped.
            for (const char* name : {"profile.db", "profile.db-wal"}) {
                std::error_code ec;
                const std::uintmax_t size = fs::file_size(dir.file(name), ec);
                if (!ec) largest = std::max(largest, size);
            }
            // By default SIGXFSZ kills a process that writes past its limit. Ignored, the write
            // fails with an error that SQLite can report.
            std::signal(SIGXFSZ, SIG_IGN);
            // 16384 spare bytes hold at most a few of the 200 strings of 4096 bytes, about 800 KB
            // in all, so writes soon start to fail.
            const rlimit limit{largest + 16384, RLIM_INFINITY};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
            for (int i = 0; i < 200; ++i)
                store.setString("slot_name_" + std::to_string(i), big);
            store.setInt("money", 200);
            return store.getInt("level") == 7 && store.getInt("money", -1) >= 100 ? 0 : 4;
        },
        &errors);
    ASSERT_TRUE(WIFEXITED(status)) << "the store crashed on a failed write, status " << status;
    ASSERT_EQ(WEXITSTATUS(status), 0) << errors;

    std::istringstream lines(errors);
    std::string line;
    int failures = 0;
    while (std::getline(lines, line)) {
        EXPECT_NE(line.find("could not save '"), std::string::npos) << line;
        ++failures;
    }
    EXPECT_GT(failures, 0) << "the limit did not bite; the test proves nothing";
    // After opening, the child makes 202 writes: money twice and 200 strings.
    EXPECT_LE(failures, 202) << "at most one line per failed write";

    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    EXPECT_TRUE(opened.notes.empty()) << "failed writes left the profile damaged";
    EXPECT_EQ(store.getInt("level"), 7);
    const int money = store.getInt("money");
    // 100 was stored before the limit was set. The later 200 may or may not have fitted, so both
    // are right and anything else is not.
    EXPECT_TRUE(money == 100 || money == 200) << money;
    for (int i = 0; i < 200; ++i) {
        const std::string key = "slot_name_" + std::to_string(i);
        // A failed write may leave its key absent, but a key that is present must hold its whole
        // value.
        if (store.hasKey(key)) {
            EXPECT_EQ(store.getString(key), big) << key << " is torn";
        }
    }
}

} // namespace
} // namespace sm
