// Shows a notification on the desktop through its notification service (libnotify over D-Bus).
// libnotify is looked for at run time: a system without it, or a session without a bus, simply has
// no notifier and reminders are only logged.
#pragma once

#include <string>

namespace sm::services {

class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    // Shows one notification now; false with `error` set when the desktop refused it.
    virtual bool show(const std::string& title, const std::string& text, std::string& error) = 0;
};

// libnotify loaded with dlopen on first use. Title and text go to the notification service as data;
// no program is started and no shell sees them.
class LibnotifyNotifier final : public DesktopNotifier {
public:
    LibnotifyNotifier() = default;
    LibnotifyNotifier(const LibnotifyNotifier&) = delete;
    LibnotifyNotifier& operator=(const LibnotifyNotifier&) = delete;
    ~LibnotifyNotifier() override;

    bool show(const std::string& title, const std::string& text, std::string& error) override;

private:
    bool load(std::string& error);

    bool m_tried = false;
    std::string m_loadError;
    void* m_notify = nullptr;
    void* m_gobject = nullptr;
    void* m_glib = nullptr;
    using InitFn = int (*)(const char*);
    using NewFn = void* (*)(const char*, const char*, const char*);
    using ShowFn = int (*)(void*, void**);
    using UnrefFn = void (*)(void*);
    using ErrorFreeFn = void (*)(void*);
    NewFn m_new = nullptr;
    ShowFn m_show = nullptr;
    UnrefFn m_unref = nullptr;
    ErrorFreeFn m_errorFree = nullptr;
};

} // namespace sm::services
