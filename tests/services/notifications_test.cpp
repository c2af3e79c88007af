/*
 * Tests the saved notification schedule with two separate clocks. Pumping the queue makes the
 * service run its periodic check, while m_clock decides which notifications are due. Restarts are
 * played by making another service on the same file, so what it lists is what was saved. A
 * recording launcher stands in for the desktop notifier. The tests cover saving and ids, damaged
 * files, delivery while running and at start, and a path that can't be written.
 */
#include "service_test.h"

#include "services/local_notifications.h"

#include <memory>

namespace sm::services::testing {
namespace {

// Game seconds between two checks for due notifications. Tests pump 1.5 times this, 15 s, so at
// least one check falls inside the pump.
constexpr double kCheckSeconds = 10;

class NotificationsTest : public ServiceTest {
protected:
    // Calling it twice with one path plays a restart. Without a launcher argument the service gets
    // a null one.
    std::unique_ptr<LocalNotifications> make(const std::filesystem::path& path,
                                             DesktopLauncher* launcher = nullptr) {
        // The clock reads m_clock at the time of the call, so a test moves time for a running
        // service by changing the field. The fixture has to outlive the service.
        auto service = std::make_unique<LocalNotifications>(path.string(), kCheckSeconds, false, launcher,
                                                            [this] { return m_clock; });
        return service;
    }
    // Scheduling on an unregistered channel is refused with 0, so tests call this first on an
    // instance that is to schedule.
    static void registerReminderChannel(Notifications& service) {
        service.registerChannel(
            {"channel_id", "Daily reward reminder", "Reminds you when daily reward is ready"});
    }
    // The id is left at 0 because the service assigns it and returns it from schedule.
    static Notification reminder(std::string title, std::int64_t fireTime) {
        return Notification{0, "channel_id", std::move(title), "Come back!", fireTime};
    }

    // The time that fire times are compared with. It stands still while the queue is pumped, so
    // nothing becomes due until a test moves it.
    std::int64_t m_clock = 1'700'000'000;
};

TEST_F(NotificationsTest, ScheduleSurvivesANewInstance) {
    // The state folder does not exist yet, so the service has to create it to save the schedule.
    const auto path = dir() / "state" / "notifications.json";
    {
        auto first = make(path);
        ASSERT_TRUE(first->initialize());
        registerReminderChannel(*first);
        // Scheduled out of time order on purpose: ids follow the calls, while the list read back
        // follows the fire times. "first" therefore comes first in the list with id 2.
        EXPECT_EQ(first->schedule(reminder("third", m_clock + 3000)), 1);
        EXPECT_EQ(first->schedule(reminder("first", m_clock + 1000)), 2);
        EXPECT_EQ(first->schedule(reminder("second", m_clock + 2000)), 3);
    }
    auto second = make(path);
    ASSERT_TRUE(second->initialize());
    const std::vector<Notification> list = second->scheduled();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].title, "first");
    EXPECT_EQ(list[0].id, 2);
    EXPECT_EQ(list[0].fireTime, m_clock + 1000);
    EXPECT_EQ(list[0].channelId, "channel_id");
    EXPECT_EQ(list[0].text, "Come back!");
    EXPECT_EQ(list[2].title, "third");

    registerReminderChannel(*second);
    // The new instance goes on with 4, so the counter has to be saved along with the entries.
    EXPECT_EQ(second->schedule(reminder("fourth", m_clock + 4000)), 4)
        << "ids are not reused after a restart";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path()))
        EXPECT_EQ(entry.path().filename(), "notifications.json") << "no temporary file left behind";

    second->cancelAll();
    // Reads the file while the second instance is still alive, so the cancel must have been
    // written at once and not on destruction.
    auto third = make(path);
    third->initialize();
    EXPECT_TRUE(third->scheduled().empty()) << "cancelling is saved too";
}

TEST_F(NotificationsTest, CorruptScheduleStartsEmptyAndIsRepaired) {
    struct Case {
        const char* why;
        // Some rows are valid JSON with values that don't fit. 4294967297 is 2^32 + 1 and would
        // become 1 when cut to a 32-bit int, so a missing range check would accept it as a normal
        // id.
        const char* content;
    };
    for (
        const Case& c : {
            Case{"not JSON", "\x01\x02garbage"},
            Case{"empty file", ""},
            Case{"cut off", R"({"next_id": 3, "scheduled": [{"id": 1, "channel": "channel_id")"},
            Case{"a list, not an object", "[]"},
            Case{
                "entry with a wrong type",
                R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "channel_id", "title": 5, "text": "", "fire_time": 1}]})"},
            Case{"next id beyond an int", R"({"next_id": 4294967297, "scheduled": []})"},
            Case{"id beyond an int",
                 R"({"next_id": 2, "scheduled": [{"id": 4294967297, "channel": "c", "title": "",)"
                 R"( "text": "", "fire_time": 1}]})"},
            Case{"fire time past a 64-bit integer",
                 R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "c", "title": "", "text": "", "fire_time": 1e308}]})"},
            Case{"fire time with a fraction",
                 R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "c", "title": "", "text": "", "fire_time": 1.5}]})"},
            Case{"fire time past the year 9999",
                 R"({"next_id": 2, "scheduled": [{"id": 1, "channel": "c", "title": "", "text": "", "fire_time": 9223372036854775807}]})"},
            Case{"entry that is not an object", R"({"next_id": 2, "scheduled": [7]})"},
            Case{
                "entry without an id",
                R"({"next_id": 2, "scheduled": [{"channel": "c", "title": "", "text": "", "fire_time": 1}]})"},
        }) {
        SCOPED_TRACE(c.why);
        // Clears the log for the counts below. The scratch folder stays the same for all rows, so
        // writeFile replaces the file that the previous row left.
        SetUp();
        const auto path = dir() / "notifications.json";
        writeFile(path, c.content);
        auto service = make(path);
        ASSERT_TRUE(service->initialize());
        EXPECT_TRUE(service->scheduled().empty());
        EXPECT_EQ(countLogged("notifications", "is corrupt"), 1);
        EXPECT_EQ(countLogged("notifications", path.string()), 1) << "the error names the file";
        std::vector<std::filesystem::path> aside;
        // rfind with start position 0 matches at the beginning of the name, so this collects the
        // files set aside for the damaged schedule.
        for (const auto& entry : std::filesystem::directory_iterator(dir()))
            if (entry.path().filename().string().rfind("notifications.json.damaged-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u) << "the corrupt schedule is kept aside";
        // The copy has to match what was written, so nothing of the user's file is lost in the
        // repair.
        EXPECT_EQ(readFile(aside[0]), c.content);
        // Removed so that the next row again finds exactly one.
        std::filesystem::remove(aside[0]);

        registerReminderChannel(*service);
        // Any positive id will do here, since 0 means refused.
        EXPECT_GT(service->schedule(reminder("after repair", m_clock + 100)), 0);
        // A second service on the same file proves that the new schedule was saved in a form that
        // loads again.
        auto reread = make(path);
        reread->initialize();
        ASSERT_EQ(reread->scheduled().size(), 1u);
        EXPECT_EQ(reread->scheduled()[0].title, "after repair");
    }
}

// Ids run up to the largest int without overflowing, and then go on with free ones.
TEST_F(NotificationsTest, IdsAtTheLargestIntStayDistinct) {
    const auto path = dir() / "notifications.json";
    // The stored entry already holds the largest int, although next_id is 5. Its fire time is
    // later than m_clock, so it is not due and stays in the list.
    writeFile(path,
              R"({"next_id": 5, "scheduled": [{"id": 2147483647, "channel": "channel_id", "title": "top",)"
              R"( "text": "", "fire_time": 1800000000}]})");
    auto service = make(path);
    ASSERT_TRUE(service->initialize());
    ASSERT_EQ(service->scheduled().size(), 1u);
    registerReminderChannel(*service);
    // One more than 2147483647 would overflow, so the service has to find unused ids elsewhere.
    // Two calls show that it keeps doing so and does not hand out the same one twice.
    const int a = service->schedule(reminder("a", m_clock + 100));
    const int b = service->schedule(reminder("b", m_clock + 200));
    EXPECT_GT(a, 0);
    EXPECT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_NE(a, 2147483647);
    EXPECT_NE(b, 2147483647);
    EXPECT_EQ(service->scheduled().size(), 3u) << "nothing was overwritten";
}

TEST_F(NotificationsTest, DueNotificationsGoToTheDesktopNotifierOnceAsArguments) {
    const auto path = dir() / "notifications.json";
    RecordingLauncher launcher;
    auto service = make(path, &launcher);
    service->initialize();
    registerReminderChannel(*service);
    // The title looks like an option and the text like a shell command; both have to reach the
    // notifier as plain text.
    service->schedule(Notification{0, "channel_id", "--help", "$(rm -rf ~); echo", m_clock + 60});
    service->schedule(reminder("later", m_clock + 6 * 3600));

    // Covers a check while m_clock stands still, with the first entry still 60 s away.
    pumpFor(kCheckSeconds * 1.5);
    EXPECT_TRUE(launcher.launches.empty()) << "not due yet";

    // 61 s passes the first fire time, 60 s ahead, and leaves the other one nearly six hours off.
    m_clock += 61;
    pumpFor(kCheckSeconds * 1.5);
    ASSERT_EQ(launcher.launches.size(), 1u);
    // The "--" ends the options, so notify-send takes "--help" as the title and does not print its
    // help.
    EXPECT_EQ(launcher.launches[0], (std::vector<std::string>{"notify-send", "--app-name=Sketchmobile", "--",
                                                              "--help", "$(rm -rf ~); echo"}));
    ASSERT_EQ(service->scheduled().size(), 1u);
    EXPECT_EQ(service->scheduled()[0].title, "later");

    // The restarted service reads the same file, so the shown entry must have been removed there
    // and not just in memory.
    service.reset();
    auto restarted = make(path, &launcher);
    restarted->initialize();
    EXPECT_EQ(launcher.launches.size(), 1u) << "a shown notification is not shown again after a restart";
}

// An entry that fell due between two runs is handled during initialize. It leaves the schedule
// even when no notifier is installed, so it is not tried again at each start.
TEST_F(NotificationsTest, DueWhileTheGameWasClosedIsShownAtStart) {
    struct Case {
        const char* why;
        LaunchResult result;
        const char* logged;
    };
    for (const Case& c :
         {Case{"desktop notifier present", LaunchResult::started, "shown on the desktop"},
          Case{"no notifier installed: skipped quietly", LaunchResult::toolMissing, "no desktop notifier"}}) {
        SCOPED_TRACE(c.why);
        SetUp();
        // The rows share one scratch folder, so the result value in the name gives each its own
        // schedule file.
        const auto path = dir() / (std::string("n-") + std::to_string(static_cast<int>(c.result)) + ".json");
        {
            auto before = make(path);
            before->initialize();
            registerReminderChannel(*before);
            before->schedule(reminder("come back", m_clock + 100));
        }
        // The entry was due after 100 s, so it is 100 s late when the next service starts.
        m_clock += 200;
        RecordingLauncher launcher;
        launcher.result = c.result;
        auto after = make(path, &launcher);
        after->initialize();
        // Nothing was pumped, so the launch came from initialize itself and not from a later
        // check.
        EXPECT_EQ(launcher.launches.size(), 1u);
        EXPECT_TRUE(after->scheduled().empty());
        EXPECT_EQ(countLogged("notifications", c.logged), 1);
        // A missing tool is an ordinary condition on a desktop and must not be logged as an error.
        EXPECT_EQ(countLogged("notifications", "error"), 0);
        // Puts the clock back so that the next row starts from the same time.
        m_clock -= 200;
    }
}

TEST_F(NotificationsTest, RefusesUnregisteredChannelsAndKeepsWorkingWhenItCannotSave) {
    // /dev/null is not a directory, so nothing can be created below it, not even by root.
    const auto unwritable = std::filesystem::path("/dev/null/notifications.json");
    auto service = make(unwritable);
    ASSERT_TRUE(service->initialize());
    // The refused call returns 0 and uses up no id, as the next schedule below still gets 1.
    EXPECT_EQ(service->schedule(reminder("no channel", m_clock + 100)), 0);
    EXPECT_TRUE(service->scheduled().empty());

    registerReminderChannel(*service);
    EXPECT_EQ(service->schedule(reminder("kept in memory", m_clock + 100)), 1);
    EXPECT_EQ(service->scheduled().size(), 1u);
    // A failed save is logged once and the notification stays scheduled in memory for this run.
    EXPECT_EQ(countLogged("notifications", "not saved"), 1);
}

} // namespace
} // namespace sm::services::testing
