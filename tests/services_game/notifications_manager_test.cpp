/*
 * Checks when reminders are scheduled, which texts they carry and when a won level replaces them.
 * A fixture builds a level scene with a fixed UTC clock and a notification service that reads the
 * same clock, so fire times can be compared to the second. The tests ask the manager for a chain,
 * or win a level, and then read the service's schedule.
 */
#include "level/level_fixture.h"
#include "services/local_notifications.h"
#include "services/notifications_manager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace game::test {
namespace {

using sm::services::Notification;

// 2026-01-01 00:00 UTC; the tests read the clock in UTC.
constexpr std::int64_t kNewYear = 1767225600;
constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kMinute = 60;

// Gives the time in seconds; `day` counts from New Year, so at(10, 30, 1) is 10:30 on 2 January.
std::int64_t at(int hour, int minute, int day = 0) {
    return kNewYear + day * 24 * kHour + hour * kHour + minute * kMinute;
}

// The reminders' object as the loading scene has it, on a level scene with the wall clock fixed and
// the schedule kept in memory.
struct ReminderScene : LevelScene {
    sm::services::LocalNotifications* service = nullptr;
    AndroidNotes* notes = nullptr;

    // Setting TZ makes local hours equal the hours given to `at`, whatever zone the machine uses.
    explicit ReminderScene(std::int64_t now, int level = 2) : LevelScene(level, false) {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        engine->wallClock().setFixed(now);
        auto local = std::make_unique<sm::services::LocalNotifications>(
            "", 0, false, nullptr, [this] { return engine->wallClock().now(); });
        // The raw pointer is taken before ownership moves to Services, which keeps the object
        // alive for the tests.
        service = local.get();
        service->initialize();
        sm::services::Services::current().replace(std::move(local));
        sm::SceneObject* o = engine->createObject("Notifications");
        o->addBehaviour<NotificationsManager>();
        notes = o->addBehaviour<AndroidNotes>();
        // The general reminder uses the first entry only; a second one turning up in a chain would
        // fail the text test. The spin lists share letters so that pairs can be recognised.
        notes->TitleInit = {"Come back", "unused"};
        notes->BodyInit = {"Your car waits", "unused"};
        notes->TitleSpin = {"Spin A", "Spin B", "Spin C"};
        notes->BodySpin = {"Body A", "Body B", "Body C"};
        // The first frame registers the channel that the reminders are sent on.
        engine->runFrame();
    }
    std::vector<Notification> chain() const { return service->scheduled(); }
};

TEST(Reminders, TheChainKeepsOutOfTheNight) {
    struct Case { int hour, minute; std::int64_t first; const char* why; };
    // The first reminder comes six hours after the call. If that is before 10:00, whole hours are
    // added until the hour is 10: 21:30 gives 03:30, and seven more hours give 10:30 the next day.
    for (const Case& c : {Case{12, 0, at(18, 0), "six hours after noon"},
                          Case{21, 30, at(10, 30, 1), "03:30 waits for 10:30, minutes kept"},
                          Case{2, 0, at(10, 0), "08:00 moves to 10:00"},
                          Case{18, 0, at(10, 0, 1), "midnight sharp moves ten hours"},
                          Case{3, 59, at(10, 59), "09:59 moves one hour"},
                          Case{4, 0, at(10, 0), "10:00 stays"}}) {
        SCOPED_TRACE(c.why);
        ReminderScene scene(at(c.hour, c.minute));
        NotificationsManager::me->BuildNotificationChain(false);
        const std::vector<Notification> chain = scene.chain();
        ASSERT_EQ(chain.size(), 3u);
        EXPECT_EQ(chain[0].fireTime, c.first);
        for (size_t i = 1; i < 3; ++i) {
            // Later reminders are drawn at random, so only their limits are checked: not before
            // 10:00 and at least four hours apart.
            EXPECT_GE(sm::WallClock::local(chain[i].fireTime).hour, 10) << "reminder " << i;
            EXPECT_GE(chain[i].fireTime - chain[i - 1].fireTime, 240 * kMinute) << "reminder " << i;
        }
    }
}

TEST(Reminders, LaterRemindersCountFromTheMovedTime) {
    // Over many draws, the second reminder of a 21:30 call always comes 4 to 6 hours after 10:30.
    for (int seed = 0; seed < 20; ++seed) {
        ReminderScene scene(at(21, 30));
        // A fixed seed per round makes the draws repeatable while still varying them.
        scene.engine->random().setSeed(static_cast<uint64_t>(seed));
        NotificationsManager::me->BuildNotificationChain(false);
        const std::vector<Notification> chain = scene.chain();
        ASSERT_EQ(chain.size(), 3u);
        // Counting from the unmoved 03:30 would fail here: four hours later is 07:30, which would
        // itself move to 10:30 and leave a gap of 0.
        const std::int64_t gap = chain[1].fireTime - at(10, 30, 1);
        EXPECT_GE(gap, 240 * kMinute);
        EXPECT_LE(gap, 359 * kMinute);
    }
}

TEST(Reminders, TextsComeFromTheGeneralOrTheSpinLists) {
    ReminderScene scene(at(12, 0));
    NotificationsManager::me->BuildNotificationChain(false);
    for (const Notification& n : scene.chain()) {
        EXPECT_EQ(n.title, "Come back");
        EXPECT_EQ(n.text, "Your car waits");
        EXPECT_EQ(n.channelId, "channel_id");
    }
    NotificationsManager::me->BuildNotificationChain(true);
    const std::vector<Notification> spin = scene.chain();
    ASSERT_EQ(spin.size(), 3u) << "the rebuild replaced the chain";
    for (const Notification& n : spin) {
        // Must stop the test on a mismatch, since substr(5) below throws for a title shorter than
        // five characters.
        ASSERT_EQ(n.title.substr(0, 5), "Spin ");
        EXPECT_EQ(n.text, "Body " + n.title.substr(5)) << "title and body drawn together";
    }
}

TEST(Reminders, TheChannelIsRegisteredOnTheFirstFrame) {
    ReminderScene scene(at(12, 0));
    const sm::services::NotificationChannel c = scene.notes->channel;
    EXPECT_EQ(c.id, "channel_id");
    EXPECT_EQ(c.name, "Daily reward reminder");
    EXPECT_EQ(c.description, "Reminds you when daily reward is ready");
    // A notification on it is accepted, so the channel is known to the service.
    Notification n;
    n.channelId = "channel_id";
    n.title = "x";
    // One hour after the fixed time, so the notification lies in the future.
    n.fireTime = at(13, 0);
    EXPECT_NE(scene.service->schedule(n), 0);
}

TEST(Reminders, EmptyTextListsScheduleNothingRatherThanFail) {
    ReminderScene scene(at(12, 0));
    scene.notes->TitleSpin.clear();
    scene.notes->BodySpin.clear();
    NotificationsManager::me->BuildNotificationChain(true);
    EXPECT_TRUE(scene.chain().empty());
    // With a title still available, an empty body list does not stop the chain; the reminders go
    // out without text.
    scene.notes->BodyInit.clear();
    NotificationsManager::me->BuildNotificationChain(false);
    ASSERT_EQ(scene.chain().size(), 3u);
    EXPECT_EQ(scene.chain()[0].text, "");
}

TEST(Reminders, AWinRebuildsTheChainByLevelAndTheWheel) {
    struct Case { int level; std::int64_t nextSpin; bool rebuilt; const char* spinTitle; const char* why; };
    // The win itself counts, so winning level 8 already follows the rule for level 9. The wheel is
    // ready when next_spin is not later than the clock: 12:00 passes at 12:00, 12:01 does not.
    for (const Case& c : {Case{3, at(20, 0), true, nullptr, "below level 9: the general reminder, whatever the wheel"},
                          Case{8, at(11, 0), true, "Spin", "level 9 reached with the wheel ready"},
                          Case{8, at(12, 0), true, "Spin", "the wheel ready this very second"},
                          Case{11, at(12, 1), false, nullptr, "the wheel cooling down: the old chain stays"}}) {
        SCOPED_TRACE(c.why);
        ReminderScene scene(at(12, 0), c.level);
        scene.store.setInt("next_spin", static_cast<int>(c.nextSpin));
        // A marker for the old chain: a rebuild must remove it and leave three new reminders,
        // otherwise it stays as the only entry.
        Notification old;
        old.channelId = "channel_id";
        old.title = "old";
        old.fireTime = at(23, 0);
        scene.service->schedule(old);
        scene.scr->ShowWinCanvas();
        const std::vector<Notification> chain = scene.chain();
        if (!c.rebuilt) {
            ASSERT_EQ(chain.size(), 1u);
            EXPECT_EQ(chain[0].title, "old");
            continue;
        }
        ASSERT_EQ(chain.size(), 3u);
        if (c.spinTitle) EXPECT_EQ(chain[0].title.substr(0, 4), c.spinTitle);
        else EXPECT_EQ(chain[0].title, "Come back");
    }
}

} // namespace
} // namespace game::test
