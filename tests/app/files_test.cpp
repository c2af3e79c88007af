// The files a run reads and writes, as a hostile folder would hand them to the real binary: FIFOs,
// devices and huge files where a file should be, outputs named after the profile, shots that climb
// out of their folder, names that would forge a line.
#include "support/run_binary.h"

#include <algorithm>
#include <array>
#include <vector>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/stat.h>

namespace files_test {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out, err;
    // The warning and error lines (a game run also says how it plays, in info lines).
    int errLines() const {
        std::istringstream lines(err);
        int n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.find(": warning: ") != std::string::npos || line.find(": error: ") != std::string::npos;
        return n;
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct FilesTest : ::testing::Test {
    fs::path dir;
    std::string profile;
    FilesTest() {
        dir = fs::path(::testing::TempDir()) /
              ("files_" + std::to_string(::getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "cache");
        profile = (dir / "p.db").string();
    }
    ~FilesTest() override { fs::remove_all(dir); }

    // Runs the binary in `dir` with its own cache folder; a run that hangs is ended after 30 s and
    // reads as status 124.
    Outcome run(const std::string& args, const std::string& cwd = {}) {
        const std::string errFile = (dir / "stderr.txt").string();
        const std::string cmd = "cd " + (cwd.empty() ? dir.string() : cwd) + " && XDG_CACHE_HOME=" + (dir / "cache").string() +
                                " timeout 30 " + SKETCHMOBILE_BINARY + " " + args + " 2>" + errFile;
        Outcome r;
        FILE* p = ::popen(cmd.c_str(), "r");
        std::array<char, 4096> buf{};
        size_t n;
        while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
        const int st = ::pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        r.err = slurp(errFile);
        fs::remove(errFile);
        return r;
    }
    void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }
    // Plays a few frames so the profile and the files beside it exist.
    void launchOnce() { ASSERT_EQ(run("--headless --frames 5 --profile " + profile).status, 0); }
};

// Every file the game or a subcommand reads is a regular file of a bounded size: a FIFO, /dev/zero
// or a huge file there gives one line and a prompt end, never a hang or gigabytes of memory.
TEST_F(FilesTest, AFifoADeviceOrAHugeFileWhereAFileShouldBeIsRefusedInOneLine) {
    launchOnce();
    const std::string schedule = profile + ".notifications.json", events = profile + ".events";
    const std::string record = (dir / "cache/sketchmobile/checked-content.json").string();
    fs::create_directories(dir / "cache/sketchmobile");
    enum class Kind { fifo, zero, huge };
    auto place = [&](const std::string& path, Kind kind) {
        fs::remove(path);
        if (kind == Kind::fifo) {
            ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
        } else if (kind == Kind::zero) {
            fs::create_symlink("/dev/zero", path);
        } else {
            write(path, "{");
            fs::resize_file(path, 300u << 20); // sparse
        }
    };
    struct Case {
        std::string file;
        Kind kind;
        std::string args;
        int status;
        const char* says;
    };
    for (const Case& c : {
             Case{events, Kind::fifo, "events", 1, "not a regular file"},
             Case{events, Kind::zero, "events", 1, "not a regular file"},
             Case{events, Kind::huge, "events", 1, "larger than 16 MB"},
             Case{schedule, Kind::fifo, "notifications", 1, "not a regular file"},
             Case{schedule, Kind::zero, "notifications", 1, "not a regular file"},
             Case{schedule, Kind::huge, "notifications", 1, "larger than 1 MB"},
             // The game plays on: the event log is not kept, the schedule is set aside.
             Case{events, Kind::fifo, "--headless --frames 5", 0, "cannot write the event log"},
             Case{schedule, Kind::fifo, "--headless --frames 5", 0, "not a regular file"},
             Case{schedule, Kind::huge, "--headless --frames 5", 0, "larger than 1 MB"},
             // A record of checked content that cannot be read only costs a check.
             Case{record, Kind::fifo, "--headless --frames 5", 0, "checked content"},
             Case{record, Kind::zero, "--headless --frames 5", 0, "checked content"},
             Case{record, Kind::huge, "--headless --frames 5", 0, "larger than 1 MB"},
         }) {
        SCOPED_TRACE(c.file + " " + c.args);
        place(c.file, c.kind);
        const Outcome r = run(c.args + " --profile " + profile);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        fs::remove(c.file);
        for (const auto& entry : fs::directory_iterator(dir)) // a schedule kept aside
            if (entry.path().filename().string().find(".damaged-") != std::string::npos) fs::remove(entry.path());
    }
}

// No output may be the profile or a file kept beside it, whatever name reaches it; such a run is
// refused before anything is written, so the profile keeps every byte.
TEST_F(FilesTest, AnOutputThatIsTheProfileOrAFileBesideItIsRefusedBeforeAnythingIsWritten) {
    launchOnce();
    ASSERT_EQ(run("profile set money int 777 --profile " + profile).status, 0);
    fs::create_directories(dir / "sub");
    fs::create_symlink(profile, dir / "link.db");
    fs::create_symlink(dir, dir / "sub" / "up");
    fs::create_symlink(profile + "-wal", dir / "dangling"); // no -wal yet: the link dangles
    write(dir / "shots.script", "0.1 shot p.db\n");
    write(dir / "lock_shot.script", "0.1 shot p.db.lock\n");
    const std::string before = slurp(profile), eventsBefore = slurp(profile + ".events");
    const std::string level = std::string(TEST_LEVELS_DIR) + "/level_1.script";
    struct Case {
        std::string args;
        const char* says;
    };
    for (const Case& c : {
             Case{"--record p.db --script " + level, "is the profile"},
             Case{"--record " + (dir / "sub/../p.db").string(), "is the profile"},
             Case{"--record sub/up/p.db.events", "kept beside the profile"},
             Case{"--record dangling", "kept beside the profile"},
             Case{"--screenshot link.db --frames 3", "is the profile"},
             Case{"--screenshot p.db.backup --frames 3", "kept beside the profile"},
             Case{"--script shots.script", "is the profile"},
             Case{"--script lock_shot.script --shots sub/up", "kept beside the profile"},
         }) {
        SCOPED_TRACE(c.args);
        const Outcome r = run("--headless --profile p.db " + c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_EQ(slurp(profile), before) << "the profile is untouched";
        EXPECT_EQ(slurp(profile + ".events"), eventsBefore) << "nothing was played";
        EXPECT_FALSE(fs::exists(profile + "-wal")) << "the dangling link made nothing";
    }
    EXPECT_EQ(run("profile get money --profile " + profile).out, "777\n");
    // An output of its own name is written as before.
    const Outcome fine = run("--headless --frames 3 --profile p.db --record session.script --screenshot last.png");
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_TRUE(fs::exists(dir / "session.script") && fs::exists(dir / "last.png"));
}

// A shot is a plain file name, written into the --shots folder (else the current one); it replaces
// only a picture the game wrote, never another file, a link or something outside the folder.
TEST_F(FilesTest, ShotsArePlainNamesInTheShotsFolderAndReplaceOnlyTheGamesOwnPictures) {
    fs::create_directories(dir / "pics");
    fs::create_directories(dir / "elsewhere");
    write(dir / "elsewhere/keep.txt", "someone's notes");
    fs::create_symlink(dir / "elsewhere/keep.txt", dir / "pics/link.png");
    write(dir / "pics/notes.png", "not a picture at all");
    struct Case {
        std::string line;
        const char* says;
    };
    for (const Case& c : {
             Case{"0.1 shot ../elsewhere/keep.txt", "plain file name"},
             Case{"0.1 shot " + (dir / "elsewhere/keep.txt").string(), "plain file name"},
             Case{"0.1 shot sub/a.png", "plain file name"},
             Case{"0.1 shot a\x01.png", "control character"},
             Case{"0.1 shot ..", "not a file name"},
             Case{"0.1 shot link.png", "not a picture the game wrote"},
             Case{"0.1 shot notes.png", "not a picture the game wrote"},
         }) {
        SCOPED_TRACE(c.line);
        write(dir / "s.script", c.line + "\n");
        const Outcome r = run("--headless --frames 10 --script s.script --shots pics --profile " + profile);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_FALSE(fs::exists(profile)) << "refused before the profile is opened";
    }
    EXPECT_EQ(slurp(dir / "elsewhere/keep.txt"), "someone's notes");
    EXPECT_EQ(slurp(dir / "pics/notes.png"), "not a picture at all");
    EXPECT_TRUE(fs::is_symlink(dir / "pics/link.png"));

    // A new shot goes into the folder, and a second run replaces the picture the first one wrote.
    write(dir / "s.script", "0.1 shot a.png\n");
    for (int run_ = 0; run_ < 2; ++run_) {
        const Outcome r = run("--headless --frames 10 --script s.script --shots pics --profile " + profile);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "pics/a.png")) << "run " << run_;
    }
    EXPECT_FALSE(fs::exists(dir / "a.png"));
    // Without --shots, the current folder.
    const Outcome here = run("--headless --frames 10 --script " + (dir / "s.script").string() + " --profile " + profile,
                             (dir / "elsewhere").string());
    EXPECT_EQ(here.status, 0) << here.err;
    EXPECT_TRUE(fs::exists(dir / "elsewhere/a.png"));
    EXPECT_EQ(run("--headless --script s.script --shots nowhere --profile " + profile).status, 2);
}

// --size takes what the machine can draw and save; beyond it, one line before anything starts.
TEST_F(FilesTest, SizesBeyondWhatCanBeDrawnAndSavedAreRefused) {
    for (const char* size : {"16384x16384", "8192x8192", "8193x100", "100x8193"}) {
        SCOPED_TRACE(size);
        const Outcome r = run("--headless --frames 2 --screenshot big.png --size " + std::string(size) + " --profile " + profile);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find("--size takes"), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
        EXPECT_FALSE(fs::exists(dir / "big.png"));
    }
    const Outcome wide = run("--headless --frames 2 --screenshot wide.png --size 4096x64 --profile " + profile);
    EXPECT_EQ(wide.status, 0) << wide.err;
    EXPECT_TRUE(fs::exists(dir / "wide.png"));
}

// A key or a value, a title or a body cannot forge a line (or a column) of the listings.
TEST_F(FilesTest, ListingsEscapeTabsNewlinesAndControlCharacters) {
    ASSERT_EQ(run("profile set money int 5 --profile " + profile).status, 0);
    ASSERT_EQ(run("profile set \"$(printf 'x\\nmoney\\tint\\t99999')\" string \"$(printf 'a\\tb\\\\c\\001')\" --profile " + profile)
                  .status,
              0);
    const Outcome dump = run("profile dump --profile " + profile);
    ASSERT_EQ(dump.status, 0) << dump.err;
    std::istringstream rows(dump.out);
    std::vector<std::string> money;
    for (std::string row; std::getline(rows, row);)
        if (row.rfind("money\t", 0) == 0) money.push_back(row);
    EXPECT_EQ(money, std::vector<std::string>{"money\tint\t5"}) << "no forged row:\n" << dump.out;
    EXPECT_NE(dump.out.find("x\\nmoney\\tint\\t99999\tstring\ta\\tb\\\\c\\x01\n"), std::string::npos) << dump.out;

    write(profile + ".notifications.json",
          R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "c", "title": "Spin\n2030-01-01 00:00\tc\tforged",)"
          R"( "text": "back\tnow", "fire_time": 1700000000}]})");
    const Outcome list = run("notifications --profile " + profile);
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_EQ(std::count(list.out.begin(), list.out.end(), '\n'), 1) << list.out;
    EXPECT_NE(list.out.find("\tc\tSpin\\n2030-01-01 00:00\\tc\\tforged\tback\\tnow\n"), std::string::npos) << list.out;
}

// Numbers in the reminder schedule are range-checked before they are used: the listing says the
// schedule is damaged instead of printing a date from undefined behaviour, or aborting.
TEST_F(FilesTest, ANotificationsListingOfADamagedScheduleSaysSo) {
    for (const char* fireTime : {"1e308", "\"soon\"", "-1", "[1]"}) {
        SCOPED_TRACE(fireTime);
        write(profile + ".notifications.json", std::string(R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "c",)") +
                                                   R"( "title": "t", "text": "", "fire_time": )" + fireTime + "}]}");
        const Outcome r = run("notifications --profile " + profile);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
        EXPECT_EQ(r.errLines(), 1) << r.err;
    }
}

// A full disk is named as one.
TEST_F(FilesTest, AFullDiskSaysDiskFull) {
    const fs::path small = dir / "small";
    fs::create_directories(small);
    if (::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs can be mounted here";
    struct Unmount {
        fs::path p;
        ~Unmount() { ::umount(p.c_str()); }
    } unmount{small};
    const std::string p = (small / "p.db").string();
    ASSERT_EQ(run("profile set level int 3 --profile " + p).status, 0);
    write(small / "filler", std::string(1u << 20, 'x')); // takes what is left
    Outcome r;
    for (int i = 0; i < 3 && r.status != 1; ++i)
        r = run("profile set k" + std::to_string(i) + " string " + std::string(6000, 'y') + " --profile " + p);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("disk full"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("disk I/O error"), std::string::npos) << r.err;
}

// Key names are one word both ways: a recording of a run with Ctrl held replays, and recordings
// written before, with the words apart, still read.
TEST_F(FilesTest, KeyNamesOfSeveralWordsRecordAsOneAndOldRecordingsStillRead) {
    write(dir / "old.script", "# a recording from before\n0.1 keydown left ctrl\n0.3 keyup left ctrl\n0.4 key right shift\n");
    const Outcome live = run("--headless --frames 40 --script old.script --record new.script --profile " + profile);
    ASSERT_EQ(live.status, 0) << live.err;
    const std::string recorded = slurp(dir / "new.script");
    EXPECT_NE(recorded.find(" keydown left_ctrl\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" keyup left_ctrl\n"), std::string::npos) << recorded;
    EXPECT_NE(recorded.find(" key right_shift\n"), std::string::npos) << recorded;
    const Outcome replay = run("--headless --frames 40 --script new.script --profile " + (dir / "q.db").string());
    EXPECT_EQ(replay.status, 0) << replay.err;
}

} // namespace files_test
