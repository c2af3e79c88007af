/*
 * Rebuilds a chain of three reminders on request. NotificationsManager passes the call to the
 * AndroidNotes on its own object, which cancels the old chain, works out the fire times one from
 * another and hands the notifications to the service. The channel has to be registered before
 * that, which happens on the first frame.
 */
#include "services/notifications_manager.h"

namespace game {

namespace {
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;
} // namespace

services::NotificationChannel AndroidNotes::defaultChannel() {
    services::NotificationChannel c;
    c.id = "channel_id";
    c.name = "Daily reward reminder";
    c.description = "Reminds you when daily reward is ready";
    c.importance = services::NotificationImportance::normal;
    c.canBypassDnd = false;
    c.canShowBadge = false;
    c.enableLights = false;
    c.enableVibration = false;
    c.vibrationPattern.clear();
    return c;
}

void AndroidNotes::onFirstFrame() {
    services::Notifications& n = services().notifications();
    // Reminders already shown belong to the last session.
    n.cancelAllDisplayed();
    n.registerChannel(channel);
}

std::int64_t AndroidNotes::nextReminderTime(std::int64_t t, int minutes) {
    t += minutes * kMinute;
    // The hour is local time. From 22:30, 360 minutes lead to 04:30; hour 4 then adds 6 hours,
    // giving 10:30.
    const int hour = WallClock::local(t).hour;
    // Nobody wants a game reminder at night: it waits for the 10 o'clock hour.
    if (hour < 10) t += (10 - hour) * kHour;
    return t;
}

void AndroidNotes::BuildNotificationChain(bool onSpin) {
    // The new notifications keep id 0, for which the service picks fresh ids, so without this the
    // old chain would stay beside the new one.
    services().notifications().cancelAll();
    std::int64_t t = engine().wallClock().now();
    for (int i = 0; i < 3; ++i) {
        // Six hours after the win or spin, then every four to six hours.
        const int minutes = i == 0 ? 360 : random().range(240, 360);
        // `t` carries over, night shift included: a start at 20:00 gives 02:00, moved to 10:00,
        // and 300 minutes more give 15:00.
        t = nextReminderTime(t, minutes);
        SendNotification(onSpin, t);
    }
}

void AndroidNotes::SendNotification(bool onSpin, std::int64_t fireTime) {
    // One draw serves both title and body, which keeps the pair matched.
    const int k = TitleSpin.empty() ? 0 : random().range(0, static_cast<int>(TitleSpin.size()));
    services::Notification n;
    n.channelId = channel.id;
    n.fireTime = fireTime;
    if (onSpin) {
        if (TitleSpin.empty()) {
            log::warn("AndroidNotes.TitleSpin is empty; no spin reminder");
            return;
        }
        n.title = TitleSpin[static_cast<size_t>(k)];
        // A title with no body at its index is still sent, with an empty text.
        n.text = static_cast<size_t>(k) < BodySpin.size() ? BodySpin[static_cast<size_t>(k)] : "";
    } else {
        if (TitleInit.empty()) {
            log::warn("AndroidNotes.TitleInit is empty; no reminder");
            return;
        }
        n.title = TitleInit[0];
        n.text = BodyInit.empty() ? "" : BodyInit[0];
    }
    services().notifications().schedule(n);
}

void NotificationsManager::onCreate() {
    me = this;
}

void NotificationsManager::onFirstFrame() {
    engine().dontDestroyOnLoad(object());
}

void NotificationsManager::onDestroy() {
    // A later instance may have taken over `me` in onCreate; destroying an earlier one must not
    // clear it.
    if (me.get() == this) me.reset();
}

void NotificationsManager::BuildNotificationChain(bool afterSpin) {
    if (AndroidNotes* notes = object().getBehaviour<AndroidNotes>()) notes->BuildNotificationChain(afterSpin);
    else log::warn("NotificationsManager has no AndroidNotes beside it");
}

} // namespace game
