/*
 * Pins down which store addresses may reach the desktop and what happens to the rest. Two tables
 * try the web address check and the software centre check on plain strings. The tests that open a
 * page build a LocalStorePage from a setting, call initialize and then openStorePage, and judge by
 * the return value, the launch and the counted log lines. The launch goes to a recording double,
 * to a null launcher for headless runs, or to a real process that finds a fake xdg-open on PATH.
 */
#include "service_test.h"

#include "services/local_store_page.h"
#include "services/service_config.h"

namespace sm::services::testing {
namespace {

class StorePageTest : public ServiceTest {};

TEST_F(StorePageTest, OnlyPlainWebAddressesAreAccepted) {
    struct Case {
        const char* address;
        bool accepted;
        const char* why;
    };
    // The accepted rows need http or https in either case and a host; each refused row breaks one
    // rule. A leading dash matters because the address becomes a command argument, where "--help"
    // would read as an option.
    for (const Case& c : {
             Case{"https://store.example.com/app?id=sketchmobile", true, "https store page"},
             Case{"http://example.com", true, "plain http"},
             Case{"HTTPS://Example.com/", true, "the scheme is case-insensitive"},
             Case{"", false, "empty setting"},
             Case{"file:///etc/passwd", false, "local file"},
             Case{"javascript:alert(1)", false, "script"},
             Case{"market://details?id=x", false, "other scheme"},
             Case{"--help", false, "looks like an option to the handler"},
             Case{"https://", false, "no host"},
             Case{"https:///path", false, "empty host"},
             Case{"https://example.com/a b", false, "blank inside"},
             Case{"https://example.com/\n--x", false, "newline inside"},
             Case{"https://exämple.com", false, "raw non-ASCII"},
             Case{"httpx://example.com", false, "scheme prefix only"},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(isWebAddress(c.address), c.accepted) << c.address;
    }
}

TEST_F(StorePageTest, OpensTheSettingWithTheUrlHandlerAndRefusesTheRest) {
    RecordingLauncher launcher;
    // The launcher is declared first so that it outlives the store holding its pointer. The false
    // lets the store start; the headless test passes true there to make initialize fail.
    LocalStorePage store("https://store.example.com/sketchmobile", false, &launcher);
    ASSERT_TRUE(store.initialize());

    EXPECT_TRUE(store.openStorePage());
    // openAddress applies the check to its own argument, so a good setting does not open the way
    // for another address.
    EXPECT_FALSE(store.openAddress("file:///home/player/.ssh/id_rsa"));
    EXPECT_FALSE(store.openAddress("-a; rm -rf ~"));
    // Still one launch after three requests: the refused ones never got as far as the launcher. It
    // is an ASSERT because the next check indexes the first launch.
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0],
              (std::vector<std::string>{"xdg-open", "https://store.example.com/sketchmobile"}));
    EXPECT_EQ(countLogged("store", "open refused"), 2);

    launcher.result = LaunchResult::toolMissing;
    EXPECT_FALSE(store.openStorePage()) << "no handler installed is not reported as opened";
    EXPECT_EQ(countLogged("store", "no URL handler"), 1);
}

TEST_F(StorePageTest, EmptySettingAndHeadlessRuns) {
    struct Case {
        const char* address;
        bool started;
        bool opened;
        const char* logged;
        const char* why;
    };
    // The first row shows that an unset address does not stop initialize; the refusal comes only
    // on opening. In the headless row the request counts as opened although nothing is launched.
    for (const Case& c :
         {Case{"", true, false, "open refused", "no store page address set"},
          Case{"https://store.example.com/x", true, true, "recorded only", "headless: logged, not opened"},
          Case{"https://store.example.com/x", false, false, "not started", "failed to start"}}) {
        SCOPED_TRACE(c.why);
        // Runs the fixture's set-up again for each row, besides the run gtest makes before the
        // test body.
        SetUp();
        LocalStorePage store(c.address, !c.started, nullptr);
        EXPECT_EQ(store.initialize(), c.started);
        // Called even when initialize has failed: the store must then return false and log it.
        EXPECT_EQ(store.openStorePage(), c.opened);
        EXPECT_EQ(countLogged("store", c.logged), 1);
    }
}

// An id needs at least two parts split by dots, each starting with a letter. "org.2sketch" fails
// on its second part, while "Some_Game-2" passes because the digit comes later. Unlike the web
// check, the scheme must be in lower case.
TEST_F(StorePageTest, OnlyWellFormedSoftwareCentreEntriesAreAccepted) {
    struct Case {
        const char* address;
        bool accepted;
        const char* why;
    };
    for (const Case& c : {
             Case{"appstream:org.sketchmobile.Sketchmobile", true, "the game's own entry"},
             Case{"appstream:org.example.Some_Game-2", true, "digits, '_' and '-' inside a part"},
             Case{"appstream:", false, "no id"},
             Case{"appstream:Sketchmobile", false, "one part is no reverse-DNS id"},
             Case{"appstream:org..sketchmobile", false, "empty part"},
             Case{"appstream:org.sketchmobile.", false, "trailing dot"},
             Case{"appstream:-org.sketchmobile", false, "looks like an option"},
             Case{"appstream:org.2sketch", false, "a part starting with a digit"},
             Case{"appstream:org.sketchmobile/../x", false, "a path"},
             Case{"appstream:org.sketch mobile", false, "blank inside"},
             Case{"appstream:org.sketchmobile;reboot", false, "separator"},
             Case{"APPSTREAM:org.sketchmobile.Sketchmobile", false, "the scheme as the launcher names it"},
             Case{"snap:org.sketchmobile", false, "other scheme"},
         }) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(isSoftwareCentreEntry(c.address), c.accepted) << c.address;
    }
}

// What the packaged game installs as its AppStream id is what the store page opens.
TEST_F(StorePageTest, TheDefaultEntryNamesTheInstalledMetainfo) {
    EXPECT_EQ(ServiceConfig{}.storePageAddress, softwareCentreEntry());
    // Cuts the 10 characters of the scheme, so "appstream:org.sketchmobile.Sketchmobile" leaves
    // the bare id, which names the metainfo file and must also stand inside it. Renaming the id
    // means changing the entry, the file name and its content together.
    const std::string id = softwareCentreEntry().substr(std::string("appstream:").size());
    const std::string metainfo = readFile(std::filesystem::path(PACKAGING_DIR) / (id + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<id>" + id + "</id>"), std::string::npos) << "no metainfo with the id " << id;
}

// A stand-in for the desktop's launcher, first on PATH, writes the arguments it was given to a file.
TEST_F(StorePageTest, TheRatingHandsTheLauncherTheEntryOrTheSettingAndNothingElse) {
    const std::filesystem::path got = dir() / "xdg-open-args";
    const std::filesystem::path tool = dir() / "xdg-open";
    // Each argument goes on a line of its own, so an extra option or a split address would show up
    // as an extra line.
    writeFile(tool, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + got.string() + "'; done\n");
    // Without the execute permission the PATH search would not run this file.
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    // Puts the old PATH back on leaving the test, also when an ASSERT returns early.
    struct PathFirst {
        std::string saved;
        explicit PathFirst(const std::string& folder) {
            const char* old = std::getenv("PATH");
            // A string cannot be built from a null pointer, which getenv returns when PATH is
            // unset. The copy is also needed because setenv may invalidate the old pointer.
            saved = old ? old : "";
            ::setenv("PATH", (folder + ":" + saved).c_str(), 1);
        }
        ~PathFirst() { ::setenv("PATH", saved.c_str(), 1); }
    } pathFirst(dir().string());

    struct Case {
        std::string setting;
        std::string opened;
        const char* why;
    };
    for (const Case& c : {Case{ServiceConfig{}.storePageAddress, "appstream:org.sketchmobile.Sketchmobile\n",
                               "no setting: the software centre's entry"},
                          Case{"https://store.example.com/sketchmobile", "https://store.example.com/sketchmobile\n",
                               "a web store page set instead"}}) {
        SCOPED_TRACE(c.why);
        // The script appends, so without this the second row would read both addresses. On the
        // first row there is no file yet, which remove accepts.
        std::filesystem::remove(got);
        SpawnLauncher launcher;
        LocalStorePage store(c.setting, false, &launcher);
        ASSERT_TRUE(store.initialize());
        EXPECT_TRUE(store.openStorePage());
        // The script runs in its own process; reading the file before it ends could find it
        // missing or half written.
        launcher.waitForAll();
        EXPECT_EQ(readFile(got), c.opened) << "one argument, the address, and no option before it";
        // Drops the newline the script added, since the log line holds the bare address. The two
        // rows log different addresses, so each count stays at 1.
        EXPECT_EQ(countLogged("store", "opened " + c.opened.substr(0, c.opened.size() - 1)), 1);
    }
}

} // namespace
} // namespace sm::services::testing
