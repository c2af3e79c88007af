// Local notifications on a desktop: the schedule is kept in a small JSON file (replaced atomically on
// every change) and notifications that come due while the game runs are shown through the desktop's
// notifier when there is one.
#pragma once

#include "services/desktop_launcher.h"
#include "services/desktop_notifier.h"
#include "services/notifications.h"
#include "services/service_support.h"

#include <cstdint>
#include <functional>
#include <map>

namespace sm::services {

// The wall clock in Unix seconds.
std::int64_t systemUnixNow();

class LocalNotifications final : public Notifications {
public:
    // `schedulePath`: the saved schedule (empty: kept in memory only). Due notifications are looked
    // for at initialize and then every `checkSeconds` of game time (0: only when showDue is called).
    // `launcher`: starts the desktop notifier; null in headless runs (shown in the log only).
    LocalNotifications(std::string schedulePath, double checkSeconds, bool failToStart,
                       DesktopLauncher* launcher, std::function<std::int64_t()> unixNow = systemUnixNow);

    bool initialize() override;
    void registerChannel(const NotificationChannel& channel) override;
    int schedule(const Notification& notification) override;
    void cancelAllDisplayed() override;
    void cancelAll() override;
    std::vector<Notification> scheduled() const override;

    // Shows every scheduled notification whose fire time has come, earliest first, and drops it
    // from the schedule.
    void showDue();

    // Shows due notifications on the desktop through `notifier` (null: through the launcher, if
    // any, else in the log only). The notifier must outlive this service.
    void setNotifier(DesktopNotifier* notifier) { m_notifier = notifier; }

    // The saved schedule is a regular file of at most this size.
    static constexpr std::uintmax_t kMaxScheduleBytes = 1u << 20;
    // The latest fire time a schedule may hold: the last second of the year 9999.
    static constexpr std::int64_t kLatestFireTime = 253402300799;
    // Reads a saved schedule's text: the notifications by id and the next id. False with `error`
    // (one line) on anything malformed or out of range; `out` is left alone then.
    static bool parseSchedule(const std::string& text, std::map<int, Notification>& out, int& nextId,
                              std::string& error);

private:
    void readSchedule();
    bool writeSchedule();
    void show(const Notification& notification);
    void armCheck();

    std::string m_path;
    double m_checkSeconds;
    bool m_failToStart;
    DesktopLauncher* m_launcher;
    DesktopNotifier* m_notifier = nullptr;
    std::function<std::int64_t()> m_unixNow;
    bool m_initialized = false;
    std::map<std::string, NotificationChannel> m_channels;
    std::map<int, Notification> m_scheduled;
    std::vector<int> m_displayed;
    int m_nextId = 1;
    // m_nextId while no notification holds it, else the lowest free id.
    int takeId();
    OwnedCalls m_calls;
};

} // namespace sm::services
