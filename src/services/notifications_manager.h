// The daily reminders: a chain of three local notifications that calls the player back, rebuilt
// after each won level and each spin of the wheel. NotificationsManager is the entry point other
// code calls; AndroidNotes on the same object owns the channel and schedules the chain; IosNotes
// holds the matching texts for the other platform's build.
#pragma once

#include "boot/game.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

class AndroidNotes final : public Behaviour {
public:
    std::vector<std::string> TitleInit; // the general reminder: only the first is used
    std::vector<std::string> BodyInit;
    std::vector<std::string> TitleSpin; // the spin reminder: one picked at random
    std::vector<std::string> BodySpin;  // parallel to TitleSpin
    services::NotificationChannel channel = defaultChannel();

    static constexpr auto fields =
        std::tuple{field("TitleInit", &AndroidNotes::TitleInit), field("BodyInit", &AndroidNotes::BodyInit),
                   field("TitleSpin", &AndroidNotes::TitleSpin), field("BodySpin", &AndroidNotes::BodySpin)};

    static services::NotificationChannel defaultChannel();

    void onFirstFrame() override;
    // Replaces the scheduled chain with three reminders from now on.
    void BuildNotificationChain(bool onSpin);

    // The fire time of the next reminder: `minutes` after `t`, moved out of the night into the
    // 10 o'clock hour (minutes kept) when it would fall before 10 in the morning.
    static std::int64_t nextReminderTime(std::int64_t t, int minutes);

private:
    void SendNotification(bool onSpin, std::int64_t fireTime);
};

class IosNotes final : public Behaviour {
public:
    std::vector<std::string> TitleInit, SubtitleInit, BodyInit;
    std::vector<std::string> TitleSpin, SubtitleSpin, BodySpin;

    static constexpr auto fields =
        std::tuple{field("TitleInit", &IosNotes::TitleInit), field("SubtitleInit", &IosNotes::SubtitleInit),
                   field("BodyInit", &IosNotes::BodyInit), field("TitleSpin", &IosNotes::TitleSpin),
                   field("SubtitleSpin", &IosNotes::SubtitleSpin), field("BodySpin", &IosNotes::BodySpin)};
};

class NotificationsManager final : public Behaviour {
public:
    static inline Ref<NotificationsManager> me;

    void onCreate() override;
    void onFirstFrame() override;
    void onDestroy() override;

    void BuildNotificationChain(bool afterSpin);
};

} // namespace game
