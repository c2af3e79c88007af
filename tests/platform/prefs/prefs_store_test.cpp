// Typed keys, persistence, awkward keys and the current store.
#include "platform/prefs/prefs_store.h"

#include "prefs_test_support.h"

#include "platform/engine.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <sys/wait.h>

#include <charconv>
#include <functional>
#include <vector>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace sm {
namespace {

using Kind = PrefsStore::Kind;

// The shortest decimal text that parses back to the same float, so 0.1f gives "0.1" and not the
// longer digits it would have as a double. std::to_chars writes no terminating NUL, so the end of
// the string must come from result.ptr.
std::string floatText(float value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

// Reads `key` with the getter of `kind`, as text, so one table can cover every getter.
std::string readAs(const PrefsStore& store, Kind kind, const std::string& key, bool withFallback) {
    // The fallbacks -9, -9.5 and "fallback" are values no test stores under the keys read here, so
    // seeing one proves that the getter found nothing of its kind. Without a fallback the getters
    // give 0, 0 and "", which a stored value could also be.
    switch (kind) {
    case Kind::Int:
        return std::to_string(withFallback ? store.getInt(key, -9) : store.getInt(key));
    case Kind::Float:
        return floatText(withFallback ? store.getFloat(key, -9.5f) : store.getFloat(key));
    case Kind::String:
        return withFallback ? store.getString(key, "fallback") : store.getString(key);
    }
    // Reached only if `kind` holds none of the three enumerators, as each case returns.
    return {};
}

// Gives each test its own in-memory store holding one int, one float, one string and one empty
// string. Tests may overwrite these freely, since gtest builds a new fixture for every test and an
// SQLite ":memory:" database belongs to its connection alone.
class MemoryStore : public ::testing::Test {
protected:
    void SetUp() override {
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs against a store
        // that never opened.
        const PrefsStore::OpenResult opened = store.open(":memory:");
        ASSERT_TRUE(opened.ok) << opened.error;
        store.setInt("level", 42);
        store.setFloat("punch_1", 2.5f);
        store.setString("slot_name_0", "wheel");
        store.setString("first_ad", "");
    }
    PrefsStore store;
};

TEST_F(MemoryStore, ReadsTheKindItWasWrittenWithAndFallsBackOtherwise) {
    struct Case {
        const char* key;
        Kind getter;
        bool withFallback;
        const char* expected;
        const char* why;
    };
    // Rows with a mismatched kind show that a getter treats a value of another kind just like a
    // missing key. For "level", stored as the int 42, getFloat with a fallback must give -9.5, not
    // 42, and getString must give "fallback", not "42".
    const Case cases[] = {
        {"level", Kind::Int, false, "42", "int read as int"},
        {"level", Kind::Int, true, "42", "a present value wins over the fallback"},
        {"punch_1", Kind::Float, false, "2.5", "float read as float"},
        {"slot_name_0", Kind::String, false, "wheel", "string read as string"},
        {"first_ad", Kind::String, true, "", "an empty string is a value, not absence"},
        {"absent", Kind::Int, false, "0", "absent int reads 0"},
        {"absent", Kind::Float, false, "0", "absent float reads 0.0"},
        {"absent", Kind::String, false, "", "absent string reads empty"},
        {"absent", Kind::Int, true, "-9", "absent int gives the fallback (counters)"},
        {"level", Kind::Float, true, "-9.5", "an int is not converted to a float"},
        {"level", Kind::String, true, "fallback", "an int is not read as its text"},
        {"punch_1", Kind::Int, true, "-9", "a float is not truncated to an int"},
        {"punch_1", Kind::String, false, "", "a float is not read as its text"},
        {"slot_name_0", Kind::Int, true, "-9", "a string is not parsed as an int"},
        {"slot_name_0", Kind::Float, false, "0", "a string is not parsed as a float"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(readAs(store, c.getter, c.key, c.withFallback), c.expected);
    }
    for (const char* key : {"level", "punch_1", "slot_name_0", "first_ad"})
        EXPECT_TRUE(store.hasKey(key)) << key;
    // A read that fell back must not have created the key: the table above has already read
    // "absent" through every getter.
    EXPECT_FALSE(store.hasKey("absent"));
    EXPECT_FALSE(store.hasKey("Level")) << "keys are case-sensitive";
}

TEST_F(MemoryStore, WritingAnotherKindReplacesKindAndValue) {
    struct Case {
        const char* key;
        Kind newKind;
        const char* value;
        const char* why;
    };
    // Each of the three kinds is left once and entered once. The texts must be the exact form
    // readAs gives back, because the same string is parsed for the write and compared after the
    // read; 0.25 is exact in binary, so it prints as "0.25".
    const Case cases[] = {
        {"level", Kind::String, "seven", "int becomes string"},
        {"slot_name_0", Kind::Float, "0.25", "string becomes float"},
        {"punch_1", Kind::Int, "3", "float becomes int"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        switch (c.newKind) {
        case Kind::Int:
            store.setInt(c.key, std::atoi(c.value));
            break;
        case Kind::Float:
            store.setFloat(c.key, std::strtof(c.value, nullptr));
            break;
        case Kind::String:
            store.setString(c.key, c.value);
            break;
        }
        EXPECT_EQ(readAs(store, c.newKind, c.key, true), c.value);
        for (Kind other : {Kind::Int, Kind::Float, Kind::String}) {
            if (other == c.newKind) continue;
            // "absent" is never written, so reading it yields the plain fallback of that kind.
            // After "level" becomes the string "seven", getInt must give -9 just as it does for
            // "absent", not the old 42.
            EXPECT_EQ(readAs(store, other, c.key, true), readAs(store, other, "absent", true))
                << "the old kind no longer reads, as " << PrefsStore::kindName(other);
        }
    }
    // Counts rows, not keys. If a write of a new kind added a row beside the old one, a key would
    // be listed twice and the total would pass 3. "first_ad" is in the store too but matches no
    // case, so it is not counted.
    std::size_t listed = 0;
    for (const PrefsStore::Entry& entry : store.all()) {
        for (const Case& c : cases) {
            if (entry.key != c.key) continue;
            ++listed;
            EXPECT_EQ(entry.kind, c.newKind) << entry.key;
            EXPECT_EQ(entry.value, c.value) << entry.key;
        }
    }
    EXPECT_EQ(listed, std::size(cases)) << "one row per key, whatever kinds it had";
}

TEST_F(MemoryStore, NanIsRefusedAndTheOldValueKept) {
    // Both paths are tried: here NaN meets an existing row, which must stay at 2.5, and below a
    // new key, which must not come into being. The checks look at the old value and at hasKey
    // because NaN compares unequal even to itself.
    store.setFloat("punch_1", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(store.getFloat("punch_1"), 2.5f);
    store.setFloat("punch_2", std::numeric_limits<float>::quiet_NaN());
    EXPECT_FALSE(store.hasKey("punch_2"));
}

TEST(PrefsStore, ValuesSurviveReopenExactlyAndListSortedByKey) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    {
        // The inner scope destroys this store before the next one opens the file, so what is read
        // below comes from disk and not from anything the first store kept in memory.
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        store.setInt("money", std::numeric_limits<int>::min());
        store.setInt("ranking_place", std::numeric_limits<int>::max());
        store.setInt("level", 7);
        store.setInt("level", 8); // the last write wins
        store.setFloat("punch_1", 0.1f);
        // Negative zero equals 0.0f under ==, so a lost sign would slip through EXPECT_EQ; the
        // check after the reopen uses std::signbit instead.
        store.setFloat("punch_2", -0.0f);
        store.setFloat("punch_3", std::numeric_limits<float>::denorm_min());
        store.setFloat("punch_4", std::numeric_limits<float>::max());
        store.setFloat("punch_5", std::numeric_limits<float>::infinity());
        store.setString("ad_limit", "10_sec");
    }
    PrefsStore store;
    const PrefsStore::OpenResult opened = store.open(path);
    ASSERT_TRUE(opened.ok) << opened.error;
    // Opening a file that was closed normally must have nothing to report.
    EXPECT_TRUE(opened.notes.empty());
    EXPECT_EQ(store.getInt("money"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.getInt("ranking_place"), std::numeric_limits<int>::max());
    EXPECT_EQ(store.getInt("level"), 8);
    EXPECT_EQ(store.getFloat("punch_1"), 0.1f) << "a float comes back bit for bit, not via a double's text";
    EXPECT_TRUE(std::signbit(store.getFloat("punch_2")));
    EXPECT_EQ(store.getFloat("punch_3"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.getFloat("punch_4"), std::numeric_limits<float>::max());
    EXPECT_EQ(store.getFloat("punch_5"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.getString("ad_limit"), "10_sec");

    struct Row {
        const char* key;
        Kind kind;
        const char* value;
    };
    // Listed in key order although "money" was written first and "ad_limit" last, so insertion
    // order would fail here. The float texts are the shortest that identify the value: the
    // smallest denormal, about 1.4e-45, is written "1e-45" since no other float is nearer to that.
    const Row expected[] = {
        {"ad_limit", Kind::String, "10_sec"},
        {"level", Kind::Int, "8"},
        {"money", Kind::Int, "-2147483648"},
        {"punch_1", Kind::Float, "0.1"},
        {"punch_2", Kind::Float, "-0"},
        {"punch_3", Kind::Float, "1e-45"},
        {"punch_4", Kind::Float, "3.4028235e+38"},
        {"punch_5", Kind::Float, "inf"},
        {"ranking_place", Kind::Int, "2147483647"},
    };
    const std::vector<PrefsStore::Entry> entries = store.all();
    // Must be an ASSERT: the loop indexes expected[] by the number of entries, and a surplus row
    // would read past its end.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (std::size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_EQ(entries[i].key, expected[i].key);
        EXPECT_EQ(entries[i].kind, expected[i].kind);
        EXPECT_EQ(entries[i].value, expected[i].value);
    }
}

TEST(PrefsStore, KeysAndValuesWithQuotesAndOddCharactersRoundTrip) {
    struct Case {
        std::string text;
        const char* why;
    };
    // The NUL case passes its length, 3 + 1 + 6 = 10 bytes, because a std::string built from a
    // plain literal would stop at the NUL and test only "nul". All texts must differ, since each
    // becomes a key and the final count expects one row for each.
    const Case cases[] = {
        {"'; DROP TABLE prefs; --", "quote ends a literal, then a statement"},
        {"x') ON CONFLICT DO NOTHING; --", "closes the values list"},
        {"\"double\" quoted", "double quotes"},
        {"back\\slash and %d %s %n", "backslash and printf directives"},
        {"50%_off LIKE '%'", "LIKE wildcards"},
        {"line\nbreak\ttab\r", "control characters"},
        {"Übermäßig 🚗 车", "multi-byte UTF-8"},
        {std::string("nul\0inside", 10), "an embedded NUL byte is kept, not a terminator"},
        {"", "the empty string"},
        {std::string(20000, 'k'), "a long text"},
    };
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    {
        // Each text is used as the key and again inside its value, so both sides of the write get
        // the odd characters. The "=value" suffix keeps the value of the empty key from being
        // empty as well.
        PrefsStore store;
        ASSERT_TRUE(store.open(path).ok);
        store.setInt("level", 3);
        for (const Case& c : cases)
            store.setString(c.text, c.text + "=value");
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(path).ok);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_TRUE(store.hasKey(c.text));
        EXPECT_EQ(store.getString(c.text, "missing"), c.text + "=value");
    }
    EXPECT_FALSE(store.hasKey("nul")) << "the part before a NUL is another key";
    EXPECT_EQ(store.getInt("level"), 3) << "no text reached the SQL";
    // The ten texts plus "level". A smaller count would mean that two keys were merged or rows
    // lost, a larger one that a text added rows.
    EXPECT_EQ(store.all().size(), std::size(cases) + 1);
}

TEST(PrefsStore, DefaultPathFollowsXdgDataHomeThenHome) {
    struct Case {
        // std::nullopt stands for a variable that is not set, which is different from one set to
        // "". Both are in the table, and both must lead to the path under HOME.
        std::optional<std::string> dataHome, home;
        const char* expected;
        const char* why;
    };
    const Case cases[] = {
        {"/data", "/home/p", "/data/sketchmobile/profile.db", "XDG_DATA_HOME wins"},
        {std::nullopt, "/home/p", "/home/p/.local/share/sketchmobile/profile.db", "unset: under HOME"},
        {"", "/home/p", "/home/p/.local/share/sketchmobile/profile.db", "empty counts as unset"},
        {"relative/dir", "/home/p", "/home/p/.local/share/sketchmobile/profile.db",
         "a relative XDG_DATA_HOME is invalid and ignored"},
    };
    // Copies the value into a string at once, because the pointer from getenv may go stale when
    // setenv or unsetenv changes that variable.
    const auto saved = [](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
    };
    const auto put = [](const char* name, const std::optional<std::string>& value) {
        if (value) {
            // The last argument, 1, makes setenv replace an existing value; with 0 the case would
            // silently run with the value already there.
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    };
    // The environment belongs to the whole test process, so both variables are saved here and put
    // back after the loop. The loop checks with EXPECT, not ASSERT, so that a failing case still
    // reaches the restoring lines.
    const std::optional<std::string> dataHome = saved("XDG_DATA_HOME"), home = saved("HOME");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        put("XDG_DATA_HOME", c.dataHome);
        put("HOME", c.home);
        EXPECT_EQ(PrefsStore::defaultPath(), c.expected);
    }
    put("XDG_DATA_HOME", dataHome);
    put("HOME", home);
}

TEST(PrefsStore, OpenCreatesMissingFolders) {
    test::TempDir dir;
    // Only the temporary folder exists at this point; the three folders below it are left for
    // open() to create.
    const std::string path = (dir.path() / "a" / "b" / "sketchmobile" / "profile.db").string();
    {
        PrefsStore store;
        const PrefsStore::OpenResult opened = store.open(path);
        ASSERT_TRUE(opened.ok) << opened.error;
        EXPECT_EQ(store.path(), path);
        store.setInt("level", 2);
    }
    PrefsStore store;
    ASSERT_TRUE(store.open(path).ok);
    EXPECT_EQ(store.getInt("level"), 2);
}

TEST(PrefsStore, CurrentIsTheStoreSetAndNeverADestroyedOne) {
    {
        PrefsStore store;
        ASSERT_TRUE(store.open(":memory:").ok);
        // The store is registered by address, and the test then lets it go out of scope without
        // calling setCurrent(nullptr). Dropping the registration is thus left to the store's own
        // end of life.
        PrefsStore::setCurrent(&store);
        PrefsStore::current().setInt("level", 5);
        EXPECT_EQ(&PrefsStore::current(), &store);
        EXPECT_EQ(store.getInt("level"), 5);
    }
    PrefsStore& fallback = PrefsStore::current(); // must not be the destroyed store
    // The destroyed store held "level" = 5, so finding the key here would mean its contents are
    // still being served.
    EXPECT_FALSE(fallback.hasKey("level"));
    fallback.setInt("x", 1);
    EXPECT_EQ(fallback.getInt("x"), 1) << "the stand-in store still works";
    // Leaves no store registered by this test for the tests that run after it in the same process.
    PrefsStore::setCurrent(nullptr);
}

TEST(PrefsStore, ClosedStoreGivesFallbacksAndDropsWrites) {
    PrefsStore store;
    ASSERT_TRUE(store.open(":memory:").ok);
    store.setInt("level", 4);
    store.close();
    // Writes to a closed store must neither crash nor show up later. The read below uses 9 as its
    // fallback, which is neither the 4 written before the close nor the 5 written after it, so
    // either value leaking through would be noticed.
    store.setInt("level", 5);
    store.setFloat("punch_1", 1);
    store.setString("first_ad", "after_1");
    EXPECT_FALSE(store.hasKey("level"));
    EXPECT_EQ(store.getInt("level", 9), 9);
    EXPECT_TRUE(store.all().empty());
}

// Another program holding the file locked past the wait: the write is refused (false, old value kept)
// and said once, not once a write.
TEST(PrefsStore, WriteRefusedByALockFailsAndIsSaidOnce) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    // Creates the file and gives "level" a known value, 3, which the refused write of 4 must leave
    // in place.
    test::launchAndSet(path, "level", 3);
    std::string errors;
    // Runs in a child process so that its stderr can be captured and its messages counted. A gtest
    // failure inside the child would not reach this process, so the outcome travels as the exit
    // code: 2 to 4 for a failed setup step, 5 for a wrong result and 0 for success.
    const int status = test::runInChild(
        [&] {
            PrefsStore store;
            if (!store.open(path).ok) return 2;
            sqlite3* other = nullptr;
            if (sqlite3_open(path.c_str(), &other) != SQLITE_OK) return 3;
            // The second connection takes the write lock and keeps it across both writes below, so
            // each of them runs into it.
            if (sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK) return 4;
            const bool first = store.setInt("level", 4);
            const bool second = store.setString("first_ad", "after_2");
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close(other);
            // Once the lock is released, the same store must write again without being reopened: a
            // refusal holds for that write only.
            const bool after = store.setInt("money", 5);
            return !first && !second && after && store.getInt("level") == 3 ? 0 : 5;
        },
        &errors);
    // WEXITSTATUS means something only for a child that exited by itself, so a child killed by a
    // signal has to be ruled out first.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0) << errors;
    // Two writes were refused, yet stderr must hold a single line.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    EXPECT_NE(errors.find("locked"), std::string::npos) << errors;
}

// Integers another program stored beyond 32 bits read as the fallback, never as their low bits.
TEST(PrefsStore, IntegersBeyond32BitsReadAsTheFallback) {
    test::TempDir dir;
    const std::string path = dir.file("profile.db");
    test::launchAndSet(path, "level", 3);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // Both numbers are just outside the int range and would look plausible if cut to 32 bits:
    // 2147483648 would become -2147483648, and -4294967297 would become -1. The fallbacks used
    // below, 1 and -9, differ from both, so a truncated read cannot pass.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE prefs SET value = 2147483648 WHERE key = 'level';"
                           "INSERT INTO prefs VALUES ('money', 'int', -4294967297)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    PrefsStore store;
    ASSERT_TRUE(store.open(path).ok);
    EXPECT_EQ(store.getInt("level", 1), 1);
    EXPECT_EQ(store.getInt("money", -9), -9);
    // entry() still shows the full stored number as text, even though getInt will not return it.
    // The ASSERT comes first because the next line dereferences the result.
    ASSERT_TRUE(store.entry("level"));
    EXPECT_EQ(store.entry("level")->value, "2147483648");
}

// Readers keep a value while the store's revision stays the same, so the revision must move on with
// every change they could miss: the store's own writes at once, another connection's commits by the
// next frame, and never when nothing changed (or the kept values would be read again every frame).
TEST(PrefsRevision, MovesOnWithEveryChangeAReaderCouldMiss) {
    struct Case {
        const char* what;
        std::function<void(PrefsStore& own, PrefsStore& other)> act;
        // Both flags are measured against the revision before the act, so a change that shows at
        // once also counts as moved by the next frame. Only the other connection's commit has them
        // differ: false at once, true after one frame.
        bool movesAtOnce, movesByNextFrame;
    };
    const std::vector<Case> cases = {
        {"nothing", [](PrefsStore&, PrefsStore&) {}, false, false},
        {"reads of its own", [](PrefsStore& own, PrefsStore&) { (void)own.getInt("money"); }, false, false},
        {"a set of its own", [](PrefsStore& own, PrefsStore&) { own.setInt("money", 7); }, true, true},
        {"a group of its own",
         [](PrefsStore& own, PrefsStore&) { own.transaction([&] { own.setFloat("punch_1", 2.5f); }); }, true, true},
        {"another connection's commit", [](PrefsStore&, PrefsStore& other) { other.setInt("money", 9); }, false, true},
        {"the store closed", [](PrefsStore& own, PrefsStore&) { own.close(); }, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new folder, engine and pair of stores, so a store closed or written by
        // one case cannot affect the next. Both stores open the same file, each through its own
        // connection.
        test::TempDir dir;
        const std::string path = dir.file("profile.db");
        Engine engine;
        PrefsStore own, other;
        ASSERT_TRUE(own.open(path).ok);
        ASSERT_TRUE(other.open(path).ok);
        // The first write and the frame after it settle the store before the baseline is taken, so
        // the act is the only thing that can move the revision afterwards.
        own.setInt("money", 1);
        engine.runFrame();
        const uint64_t before = own.revision();
        c.act(own, other);
        EXPECT_EQ(own.revision() != before, c.movesAtOnce);
        engine.runFrame();
        const uint64_t next = own.revision();
        EXPECT_EQ(next != before, c.movesByNextFrame);
        // With nothing new to see, a second frame must leave the revision alone; otherwise one
        // change would make readers fetch their values again on every frame.
        engine.runFrame();
        EXPECT_EQ(own.revision(), next) << "settles once seen";
    }
}

} // namespace
} // namespace sm
