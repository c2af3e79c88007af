// The reminder schedule reader on an arbitrary file, and the listing of what it accepts.
#include "platform/wall_clock.h"
#include "services/local_notifications.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

// Aborts when parseSchedule breaks its side of the bargain, whether it accepts the text or refuses
// it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<int, sm::services::Notification> schedule;
    int nextId = 0;
    std::string error;
    if (!sm::services::LocalNotifications::parseSchedule(text, schedule, nextId, error)) {
        // A refusal must carry a message and leave the map empty, so no caller can go on with a
        // half-read schedule.
        if (error.empty() || !schedule.empty()) std::abort();
        return 0;
    }
    // Holds for an accepted schedule with no entries too.
    if (nextId < 1) std::abort();
    for (const auto& [id, n] : schedule) {
        if (id < 1 || n.id != id || n.fireTime < 0 ||
            n.fireTime > sm::services::LocalNotifications::kLatestFireTime)
            std::abort();
        // As the notifications command prints it.
        const sm::LocalTime t = sm::WallClock::local(n.fireTime);
        // A four-digit year gives 16 characters and a terminator, and snprintf cuts longer text.
        char when[32];
        std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    }
    return 0;
}
