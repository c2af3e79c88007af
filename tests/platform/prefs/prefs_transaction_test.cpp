// Groups of writes land together: a board of slots whose items move in one transaction each keeps
// its worth through a kill at any moment; a group inside a group commits with the outer one.
#include "platform/prefs/prefs_store.h"

#include "prefs_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace sm {
namespace {

constexpr int kSlots = 16;

std::string slotKey(int i) {
    return "slot_level_" + std::to_string(i);
}

// Items on the board, each counted by its worth (a level-L item is worth 2^(L-1)).
int boardWorth(const PrefsStore& store) {
    int worth = 0;
    for (int i = 0; i < kSlots; ++i) {
        const int level = store.getInt(slotKey(i), 0);
        if (level > 0) worth += 1 << (level - 1);
    }
    return worth;
}

TEST(PrefsTransaction, BoardChangesSurviveSigkillWhole) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        store.transaction([&] {
            for (int i = 0; i < kSlots; ++i) store.setInt(slotKey(i), 1);
        });
    }
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::fflush(nullptr);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            PrefsStore store;
            if (!store.open(path).ok) _exit(2);
            std::mt19937 child(seed + static_cast<unsigned>(round));
            // Merge and split for ever: two equal items become one of the next level, or one item
            // splits back into two, always as one group of writes.
            for (;;) {
                const int a = static_cast<int>(child() % kSlots), b = static_cast<int>(child() % kSlots);
                const int la = store.getInt(slotKey(a)), lb = store.getInt(slotKey(b));
                if (a == b) continue;
                if (la > 0 && la == lb && la < 5) {
                    store.transaction([&] {
                        store.setInt(slotKey(a), 0);
                        store.setInt(slotKey(b), la + 1);
                    });
                } else if (la > 1 && lb == 0) {
                    store.transaction([&] {
                        store.setInt(slotKey(a), la - 1);
                        store.setInt(slotKey(b), la - 1);
                    });
                }
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(20, 120)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << status;

        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(boardWorth(store), kSlots) << "an item was lost or doubled by the kill";
    }
}

TEST(PrefsTransaction, NestedGroupsCommitWithTheOuterOne) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    PrefsStore store;
    ASSERT_TRUE(store.open(path).ok);
    bool inner = false;
    const bool outer = store.transaction([&] {
        store.setInt("money", 50);
        inner = store.transaction([&] { store.setString("slot_name_0", "wheel"); });
    });
    EXPECT_TRUE(inner);
    EXPECT_TRUE(outer);
    PrefsStore reopened;
    ASSERT_TRUE(reopened.open(path).ok);
    EXPECT_EQ(reopened.getInt("money"), 50);
    EXPECT_EQ(reopened.getString("slot_name_0"), "wheel");
}

TEST(PrefsTransaction, ClosedStoreReportsTheGroupAsNotSaved) {
    PrefsStore store;
    bool ran = false;
    EXPECT_FALSE(store.transaction([&] {
        ran = true;
        store.setInt("money", 1);
    }));
    EXPECT_TRUE(ran);
    EXPECT_FALSE(store.hasKey("money"));
}

} // namespace
} // namespace sm
