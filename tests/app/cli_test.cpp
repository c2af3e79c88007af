// The game as a person runs it: the real binary, headless, on a profile in a temporary folder.
#include "app/cli.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The result of one finished command. The status stays -1 unless the process exited by itself, so
// it can't be mistaken for an exit code, which lies between 0 and 255.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs the binary through the shell and waits for its end. popen carries only one stream, so
// standard output comes through the pipe while standard error goes to a file that is read
// afterwards. The arguments reach the shell as they are: a value with spaces or semicolons needs
// its own quotes.
Outcome run(const std::string& args) {
    // The process id keeps test processes that run side by side from sharing this file; within one
    // process the runs follow one another, so a single name is enough.
    const std::string errFile = ::testing::TempDir() + "/stderr_" + std::to_string(::getpid());
    const std::string cmd = std::string(SKETCHMOBILE_BINARY) + " " + args + " 2>" + errFile;
    Outcome r;
    FILE* p = ::popen(cmd.c_str(), "r");
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
    // pclose waits for the command to end, so the error file is complete only from here on. The
    // pipe has to be read to its end first, or a command with much output could block on a full
    // pipe.
    const int st = ::pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    std::ifstream e(errFile);
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    fs::remove(errFile);
    return r;
}

// Gives each test a folder of its own, named after the process and the test, such as
// cli_4242_ProfileSetAndGetRoundTrip, and removes it with everything in it afterwards.
struct CliTest : ::testing::Test {
    fs::path dir;
    std::string profile;
    CliTest() {
        dir = fs::path(::testing::TempDir()) /
              ("cli_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed earlier process with the same id may have left its folder, and a profile in it
        // would spoil the tests that expect a fresh one.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the path is set here. The file must not exist yet, since several tests check that a
        // refused command has not created it.
        profile = (dir / "p.db").string();
    }
    ~CliTest() override { fs::remove_all(dir); }
};

TEST_F(CliTest, HeadlessBootLeavesTheDefaultsAndASecondRunChangesNone) {
    Outcome first = run("--headless --frames 300 --seed 3 --profile " + profile);
    ASSERT_EQ(first.status, 0) << first.err;
    Outcome dump1 = run("profile dump --profile " + profile);
    ASSERT_EQ(dump1.status, 0);
    // The dump has one line per key: name, type and value, separated by tabs. The newline in the
    // pattern keeps a value of 1 from matching 10 or 15.
    EXPECT_NE(dump1.out.find("level\tint\t1\n"), std::string::npos);
    EXPECT_NE(dump1.out.find("punch_10\tfloat\t4\n"), std::string::npos);
    EXPECT_NE(dump1.out.find("slot_name_15\tstring\tlocked\n"), std::string::npos);
    EXPECT_NE(dump1.out.find("ranking_place\tint\t5162\n"), std::string::npos);
    Outcome second = run("--headless --frames 300 --seed 3 --profile " + profile);
    ASSERT_EQ(second.status, 0) << second.err;
    Outcome dump2 = run("--profile " + profile + " profile dump");
    // The level loader records the scene each launch loads and the analytics count the attempts at
    // it; no boot default changes.
    auto withoutHistory = [](const std::string& dump) {
        std::istringstream in(dump);
        std::string line, out;
        // rfind with position 0 can match only at the start of the line, so this drops lines by
        // prefix. The line of the key "level" itself has a tab after the name, matches neither
        // prefix and is still compared.
        while (std::getline(in, line))
            if (line.rfind("previous_level_", 0) != 0 && line.rfind("int level ", 0) != 0) out += line + "\n";
        return out;
    };
    EXPECT_EQ(withoutHistory(dump1.out), withoutHistory(dump2.out)) << "options may follow the subcommand";

    // Both launches used the same profile and its event log carries on from one to the next, so
    // the count below must find two activations.
    Outcome events = run("events --profile " + profile);
    ASSERT_EQ(events.status, 0);
    std::istringstream lines(events.out);
    std::string line;
    int activations = 0;
    while (std::getline(lines, line)) {
        if (line.find("scene activated 1 Level 1") == std::string::npos) continue;
        ++activations;
        // stod reads the game time at the start of the line and stops at the first character that
        // is not part of the number.
        EXPECT_GE(std::stod(line), 1.99) << line;
    }
    EXPECT_EQ(activations, 2) << "one per launch";
}

TEST_F(CliTest, BadCommandLinesGetOneLineAndStatusTwo) {
    struct Case { std::string args; const char* expect; };
    // Each case pairs the arguments with a piece of the message they must give. The clock value
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number holds. The last
    // case leaves out --headless on purpose.
    for (const Case& c : {Case{"--frobnicate", "unknown option"}, Case{"--frames -3 --headless", "--frames"},
                          Case{"--frames", "needs a value"}, Case{"profile set level int 12x", "not a 32-bit integer"},
                          Case{"profile set level bool 1", "int, float or string"}, Case{"profile", "dump, get or set"},
                          Case{"--headless --script /no/such/file", "cannot read the input script"},
                          Case{"--headless --remote-config /no/such/file", "cannot read the remote configuration"},
                          Case{"--headless --clock soon", "--clock"}, Case{"--headless --clock -5", "--clock"},
                          Case{"--headless --clock 4294967296", "--clock"},
                          Case{"fly", "unknown command"}, Case{"--headless --size 720", "--size takes"},
                          Case{"--headless --size 0x1280", "--size takes"}, Case{"--headless --size 72ax1280", "--size takes"},
                          Case{"--headless --msaa 3", "--msaa takes"},
                          Case{"--headless --quit-after-win -1", "--quit-after-win takes"},
                          Case{"--headless --quit-after-win soon", "--quit-after-win takes"},
                          Case{"--headless --script a.script --script b.script", "--script is given twice"},
                          Case{"--headless --frames 5 --frames 6", "--frames is given twice"},
                          Case{"--headless --headless", "--headless is given twice"},
                          Case{"--headless --stall-check 0", "--stall-check takes"},
                          Case{"--headless --stall-check never", "--stall-check takes"},
                          Case{"--stall-check 10", "headless runs only"}}) {
        SCOPED_TRACE(c.args);
        // The profile option goes first so that a case can end the command line: a bare "--frames"
        // must be the last word to have no value after it.
        Outcome r = run("--profile " + profile + " " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        // Exactly one newline means one complete line of error text, with no usage text or second
        // message after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    // All cases share this path, so one check after the loop covers them all.
    EXPECT_FALSE(fs::exists(profile)) << "bad input writes no profile";
}

// Bad input files stop the launch before anything starts: exit 2, one line, no profile written.
TEST_F(CliTest, BadInputFilesStopTheLaunchBeforeAnythingIsWritten) {
    // The first file breaks off in the middle of an object; the second is valid JSON, but a list
    // is not a usable value.
    std::ofstream(dir / "not_json.json") << "{\"first_ad\": ";
    std::ofstream(dir / "list.json") << "{\"first_ad\": [1]}";
    // 1e308 still fits in a double, so it reads as a number and has to be refused as a time. The
    // 4e717 in the next file is beyond the range of a double, about 1.8e308, and fails as a
    // number.
    std::ofstream(dir / "far.script") << "1e308 down 0 0\n";
    std::ofstream(dir / "huge.json")
        << "{\"first_ad\": 3, \"x\": 4e717}"; // found by fuzzing: aborted the game
    struct Case {
        std::string args;
        const char* expect;
    };
    // /dev/zero never ends, so a launch that tried to read it whole would hang. It and the folder
    // must be refused by their file type, before their content is read.
    for (const Case& c :
         {Case{"--remote-config " + (dir / "not_json.json").string(), "malformed remote configuration"},
          Case{"--remote-config " + (dir / "list.json").string(), "expected a string, number or boolean"},
          Case{"--remote-config " + (dir / "huge.json").string(), "number overflow"},
          Case{"--remote-config /dev/zero", "not a regular file"},
          Case{"--remote-config " + dir.string(), "not a regular file"},
          Case{"--script /dev/zero", "not a regular file"},
          Case{"--script " + dir.string(), "not a regular file"},
          Case{"--script " + (dir / "far.script").string(), "past the last moment"}}) {
        SCOPED_TRACE(c.args);
        Outcome r = run("--headless --frames 30 --profile " + profile + " " + c.args);
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(fs::exists(profile)) << "nothing is written";
    }
}

TEST_F(CliTest, MalformedContentStopsTheLaunchBeforeTheProfileIsWritten) {
    // The damage is done to a copy, so the content that other tests use stays whole.
    fs::copy(TEST_CONTENT_DIR, dir / "content", fs::copy_options::recursive);
    // The line break puts the fault on the second line of the file, which is the line number the
    // message must name. A fresh profile starts at level 1, so the fault must be found although
    // ten frames never get to level 2.
    std::ofstream(dir / "content/scenes/level_2.json") << "{\"name\": \"Level 2\", \"objects\": [\n  {\"name\": ]}";
    Outcome r = run("--headless --frames 10 --content " + (dir / "content").string() + " --profile " + profile);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("level_2.json:2:"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(profile));
}

TEST_F(CliTest, ProfileSetAndGetRoundTrip) {
    ASSERT_EQ(run("profile set level int 7 --profile " + profile).status, 0);
    // The inner quotes are for the shell, which would otherwise end the command at the semicolon.
    // The text must be stored as plain data: run as SQL it would drop the table and the later
    // reads would fail.
    ASSERT_EQ(run("profile set first_ad string \"after_2; DROP TABLE prefs\" --profile " + profile).status, 0);
    EXPECT_EQ(run("profile get level --profile " + profile).out, "7\n");
    EXPECT_EQ(run("profile get first_ad --profile " + profile).out, "after_2; DROP TABLE prefs\n");
    // An absent key gives status 1, unlike a malformed command line, which gives 2.
    EXPECT_EQ(run("profile get nothing --profile " + profile).status, 1);
    ASSERT_EQ(run("--headless --frames 5 --profile " + profile).status, 0);
    EXPECT_EQ(run("profile get level --profile " + profile).out, "7\n") << "the boot keeps a written key";
}

TEST_F(CliTest, ClockOptionSetsTheWallClockAndItRunsOnWithTheGame) {
    // A fresh profile's "next_spin" is the first boot's wall-clock time.
    ASSERT_EQ(run("--headless --frames 5 --clock 1700000000 --profile " + profile).status, 0);
    EXPECT_EQ(run("profile get next_spin --profile " + profile).out, "1700000000\n");
}

TEST_F(CliTest, ReadingAMissingProfileIsAnErrorAndWritesNothing) {
    for (const char* command : {"profile get level", "profile dump", "events"}) {
        SCOPED_TRACE(command);
        // The folder "typo" doesn't exist either, so the check for an empty directory also catches
        // a command that creates only the parent folder.
        Outcome r = run(std::string(command) + " --profile " + (dir / "typo" / "p.db").string());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
        EXPECT_TRUE(fs::is_empty(dir)) << "a mistyped path leaves nothing behind";
    }
}

// A launch killed in the middle of a repair leaves the prepared copy beside a missing profile; the
// read-only commands finish the repair, as a launch would, instead of finding no profile.
TEST_F(CliTest, ReadOnlyCommandsFinishARepairAKilledLaunchLeft) {
    struct Case {
        const char* command;
        const char* shows;
    };
    for (const Case& c : {Case{"profile get level", "4\n"}, Case{"profile dump", "level\tint\t4\n"},
                          Case{"events", "scene"}}) {
        SCOPED_TRACE(c.command);
        // The command under test repairs the profile, so each case has to build the interrupted
        // state anew.
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The order matters: the launch creates the profile and the event log, the set changes the
        // level to 4, and only the read after it refreshes the backup. Without that read the copy
        // could still hold the earlier level.
        ASSERT_EQ(run("--headless --frames 30 --seed 2 --profile " + profile).status, 0);
        ASSERT_EQ(run("profile set level int 4 --profile " + profile).status, 0);
        ASSERT_EQ(run("profile get level --profile " + profile).status, 0); // its copy holds level 4
        // Where the kill left it: the damaged file moved aside, the copy ready under its scratch name.
        fs::copy_file(profile + ".backup", profile + ".restore-tmp");
        fs::rename(profile, profile + ".damaged-20270101-000000");
        // These are SQLite's write-ahead log and its index. They belong to the file just moved
        // away and must not be found beside the restored one. Removing a file that isn't there is
        // no error.
        fs::remove(profile + "-wal");
        fs::remove(profile + "-shm");

        Outcome r = run(std::string(c.command) + " --profile " + profile);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find(c.shows), std::string::npos) << r.out;
        EXPECT_TRUE(fs::is_regular_file(profile));
        // The scratch copy must be gone once it has become the profile, so that no later command
        // takes it for an unfinished repair.
        EXPECT_FALSE(fs::exists(profile + ".restore-tmp"));
        EXPECT_EQ(run("profile get level --profile " + profile).out, "4\n");
    }
}

// A profile reached through a link keeps its event log and its copy beside the file itself, and the
// commands find them by either name.
TEST_F(CliTest, AProfileBehindALinkKeepsItsFilesBesideTheFile) {
    fs::create_directories(dir / "real");
    const std::string link = (dir / "link.db").string();
    // The target is relative, so it resolves from the link's own folder. It doesn't exist yet: the
    // launch has to create the database through a dangling link.
    fs::create_symlink("real/p.db", link);
    ASSERT_EQ(run("--headless --frames 30 --seed 2 --profile " + link).status, 0);
    const std::string real = (dir / "real" / "p.db").string();
    for (const char* companion : {"", ".events", ".backup", ".lock"})
        EXPECT_TRUE(fs::exists(real + companion)) << companion;
    EXPECT_FALSE(fs::exists(link + ".events"));
    // The link must survive as a link; a launch that replaced it with a plain file would split the
    // profile in two.
    EXPECT_TRUE(fs::is_symlink(link));
    for (const std::string& name : {link, real}) {
        Outcome events = run("events --profile " + name);
        EXPECT_EQ(events.status, 0) << events.err;
        EXPECT_NE(events.out.find("scene"), std::string::npos) << events.out;
    }
}

TEST_F(CliTest, ProfileSetRefusedByALockIsAnError) {
    ASSERT_EQ(run("profile set level int 7 --profile " + profile).status, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(profile.c_str(), &other), SQLITE_OK);
    // A second connection, in this process, holds the write lock while the command runs in
    // another, so the set to 8 can't get through.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    Outcome r = run("profile set level int 8 --profile " + profile);
    // The lock is released before the value is read back, so that the last check sees 7 because
    // the write was refused and not because of a blocked read.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_NE(r.err.find("locked"), std::string::npos) << r.err;
    EXPECT_EQ(run("profile get level --profile " + profile).out, "7\n");
}

// Values of known keys that the game cannot use read as the key's default, with one warning; the
// first level then loads instead of the loading scene waiting for ever.
TEST_F(CliTest, UnusableValuesOfKnownKeysReadAsTheirDefault) {
    struct Case {
        const char* key;
        const char* kind;
        const char* value;
        const char* expected;
    };
    // The last column is what the key must read as afterwards. 2147483648 is one more than the
    // largest signed 32-bit integer, and the level cases also cover a wrong type.
    const Case cases[] = {
        {"level", "int", "0", "1"},
        {"level", "float", "3.5", "1"},
        {"level", "string", "two", "1"},
        {"level", "int", "2147483648", "1"},
        {"skin_item_current", "int", "900", "6"},
        {"tool_1", "int", "-4", "1"},
        {"tool_3", "int", "99", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value);
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Writes a usable 1 first, so that the profile and the key's row exist with the right type
        // for the UPDATE below to change.
        ASSERT_EQ(run(std::string("profile set ") + c.key + " " + c.kind + " 1 --profile " + profile).status,
                  0);
        // Integers can't all go through the command: "profile set" refuses a value outside 32
        // bits, such as 2147483648, before it reaches the file.
        if (std::string(c.kind) == "int") {
            // Written straight into the file, as another program (or an older game) might have.
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(profile.c_str(), &db), SQLITE_OK);
            const std::string sql =
                std::string("UPDATE prefs SET value = ") + c.value + " WHERE key = '" + c.key + "'";
            ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        } else {
            ASSERT_EQ(run(std::string("profile set ") + c.key + " " + c.kind + " " + c.value + " --profile " +
                          profile)
                          .status,
                      0);
        }
        Outcome r = run("--headless --frames 240 --seed 1 --profile " + profile);
        ASSERT_EQ(r.status, 0) << r.err;
        // The second search starts one character after the first hit, so it finds only a further
        // warning. With no warning at all, npos + 1 wraps to 0 and the check above reports the
        // failure.
        const std::size_t warning = r.err.find("warning:");
        EXPECT_NE(warning, std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("warning:", warning + 1), std::string::npos) << "one warning: " << r.err;
        EXPECT_NE(r.err.find(std::string("'") + c.key + "' holds " + c.kind + " " + c.value),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(run(std::string("profile get ") + c.key + " --profile " + profile).out,
                  std::string(c.expected) + "\n");
        EXPECT_NE(run("events --profile " + profile).out.find("scene activated 1 Level 1"),
                  std::string::npos);
    }
}

TEST_F(CliTest, DamagedProfileIsMovedAsideAndTheLastGoodCopyRestored) {
    ASSERT_EQ(run("--headless --frames 5 --profile " + profile).status, 0);
    ASSERT_EQ(run("profile set level int 9 --profile " + profile).status, 0);
    // This launch comes after the set, so the copy it takes holds level 9, the value that must
    // come back at the end.
    ASSERT_EQ(run("--headless --frames 5 --profile " + profile).status, 0); // takes the good copy
    {
        // The braces close the stream, so the garbage is written out before the next launch opens
        // the file.
        std::ofstream f(profile, std::ios::binary | std::ios::trunc);
        f << "this is not a database at all, just some garbage bytes ...........";
    }
    // A write-ahead log left from the healthy database could hold intact pages, which would blur
    // what is tested here: a profile whose content is lost.
    fs::remove(profile + "-wal");
    fs::remove(profile + "-shm");
    Outcome r = run("--headless --frames 5 --profile " + profile);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("damaged"), std::string::npos) << r.err;
    bool keptAside = false;
    for (const auto& e : fs::directory_iterator(dir))
        keptAside |= e.path().filename().string().find("damaged") != std::string::npos;
    EXPECT_TRUE(keptAside) << "the damaged file is kept";
    EXPECT_EQ(run("profile get level --profile " + profile).out, "9\n");
}

TEST_F(CliTest, UnwritableProfileLocationIsAClearError) {
    // /proc takes no new folders, even from root, so this path fails whatever rights the tests run
    // with.
    Outcome r = run("--headless --frames 5 --profile /proc/no/such/place/p.db");
    EXPECT_NE(r.status, 0);
    EXPECT_FALSE(r.err.empty());
}

// No profile is involved, so this test does without the fixture. It checks the text from the
// function itself, then that the binary prints exactly that text and nothing else on standard
// output.
TEST(CliHelp, HelpNamesEveryOption) {
    const std::string help = app::helpText();
    for (const char* opt : {"--headless", "--frames", "--profile", "--seed", "--offline", "--remote-config", "--script",
                            "--help", "--version", "--edit-road", "--quit-after-win", "--stall-check", "profile dump", "profile get", "profile set", "events"})
        EXPECT_NE(help.find(opt), std::string::npos) << opt;
    Outcome r = run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, help);
}

} // namespace
