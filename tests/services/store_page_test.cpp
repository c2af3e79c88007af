/*
 * Checks which addresses the store page may open and what happens to the ones it accepts.
 * isWebAddress is tested directly first, then LocalStorePage is run with a recording launcher, so
 * no browser starts. The last test passes no launcher, which is how a headless run is set up.
 */
#include "service_test.h"

#include "services/local_store_page.h"

namespace sm::services::testing {
namespace {

class StorePageTest : public ServiceTest {};

TEST_F(StorePageTest, OnlyPlainWebAddressesAreAccepted) {
    struct Case {
        const char* address;
        bool accepted;
        const char* why;
    };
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
    // The store gets a plain pointer to the launcher, which is declared first so that it outlives
    // the store.
    LocalStorePage store("https://store.example.com/sketchmobile", false, &launcher);
    ASSERT_TRUE(store.initialize());

    EXPECT_TRUE(store.openStorePage());
    EXPECT_FALSE(store.openAddress("file:///home/player/.ssh/id_rsa"));
    EXPECT_FALSE(store.openAddress("-a; rm -rf ~"));
    // Asserted, not just expected, because the next check reads element 0. The two refused
    // addresses must not have reached the launcher at all.
    ASSERT_EQ(launcher.launches.size(), 1u);
    EXPECT_EQ(launcher.launches[0],
              (std::vector<std::string>{"xdg-open", "https://store.example.com/sketchmobile"}));
    EXPECT_EQ(countLogged("store", "open refused"), 2);

    // Changes the answer for later launches only, so the same valid address now takes the path
    // where the desktop tool is missing.
    launcher.result = LaunchResult::toolMissing;
    EXPECT_FALSE(store.openStorePage()) << "no handler installed is not reported as opened";
    EXPECT_EQ(countLogged("store", "no URL handler"), 1);
}

// With a null launcher, opening a valid address still returns true but is only logged. The empty
// address is refused even so, which means the address is checked before the headless shortcut. An
// empty setting also does not make initialize fail.
TEST_F(StorePageTest, EmptySettingAndHeadlessRuns) {
    struct Case {
        const char* address;
        bool started;
        bool opened;
        const char* logged;
        const char* why;
    };
    for (const Case& c :
         {Case{"", true, false, "open refused", "no store page address set"},
          Case{"https://store.example.com/x", true, true, "recorded only", "headless: logged, not opened"},
          Case{"https://store.example.com/x", false, false, "not started", "failed to start"}}) {
        SCOPED_TRACE(c.why);
        // Clears the log between rows, so that the count of 1 refers to this row alone.
        SetUp();
        LocalStorePage store(c.address, !c.started, nullptr);
        EXPECT_EQ(store.initialize(), c.started);
        EXPECT_EQ(store.openStorePage(), c.opened);
        EXPECT_EQ(countLogged("store", c.logged), 1);
    }
}

} // namespace
} // namespace sm::services::testing
