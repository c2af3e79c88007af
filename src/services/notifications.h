// The local-notification service: channels, notifications scheduled for a wall-clock time, and
// cancelling. The schedule outlives the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sm::services {

enum class NotificationImportance { none, min, low, normal, high };

struct NotificationChannel {
    std::string id;
    std::string name;
    std::string description;
    NotificationImportance importance = NotificationImportance::normal;
    bool canBypassDnd = false;
    bool canShowBadge = false;
    bool enableLights = false;
    bool enableVibration = false;
    std::vector<std::int64_t> vibrationPattern; // milliseconds, off and on in turn
};

struct Notification {
    int id = 0; // 0 when scheduling: the service picks a new one
    std::string channelId;
    std::string title;
    std::string text;
    std::int64_t fireTime = 0; // Unix time in seconds
};

class Notifications {
public:
    virtual ~Notifications() = default;
    // Starts the service: reads the saved schedule and shows what has come due. False when it
    // cannot start; every later call is then dropped (and logged as dropped).
    virtual bool initialize() = 0;
    // Registers (or updates) a channel; notifications are only accepted on registered channels.
    virtual void registerChannel(const NotificationChannel& channel) = 0;
    // Schedules a notification (replacing one with the same id); returns its id, or 0 when refused.
    virtual int schedule(const Notification& notification) = 0;
    // Clears the notifications already shown; the schedule stays.
    virtual void cancelAllDisplayed() = 0;
    // Clears the schedule and the notifications already shown.
    virtual void cancelAll() = 0;
    // The pending notifications, earliest first.
    virtual std::vector<Notification> scheduled() const = 0;
};

} // namespace sm::services
