/*
 * Shows a desktop notification by calling libnotify through function pointers fetched at run time.
 * The first show() runs load(), which opens the three libraries and fills the pointers, and later
 * calls reuse that outcome, good or bad. A non-null m_show is the sign that loading succeeded.
 */
#include "services/desktop_notifier.h"

#include <cstdlib>
#include <cstdint>
#include <dlfcn.h>

namespace sm::services {

namespace {

// GLib's error record, as libnotify hands it back.
struct GErrorRecord {
    // The order and types of these fields must match GLib's own record, because show() casts the
    // returned pointer straight to this type.
    std::uint32_t domain;
    int code;
    char* message;
};

template <class Fn> Fn symbol(void* library, const char* name) {
    return reinterpret_cast<Fn>(::dlsym(library, name));
}

} // namespace

LibnotifyNotifier::~LibnotifyNotifier() {
    // libnotify keeps its D-Bus connection for the process's life; unloading it under a live
    // connection is unsafe, so the libraries stay mapped until exit.
}

bool LibnotifyNotifier::load(std::string& error) {
    // One attempt is made per object: after a failure, later calls return the stored reason
    // without trying again.
    if (m_tried) {
        error = m_loadError;
        return m_show != nullptr;
    }
    m_tried = true;
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (!bus || !*bus) {
        m_loadError = error = "no session bus";
        return false;
    }
    // RTLD_NOW resolves the library's symbols here, so an unmet dependency gives a null handle
    // instead of failing at a later call.
    m_notify = ::dlopen("libnotify.so.4", RTLD_NOW | RTLD_LOCAL);
    m_gobject = ::dlopen("libgobject-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    m_glib = ::dlopen("libglib-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!m_notify || !m_gobject || !m_glib) {
        m_loadError = error = "libnotify is not installed";
        return false;
    }
    const auto init = symbol<InitFn>(m_notify, "notify_init");
    m_new = symbol<NewFn>(m_notify, "notify_notification_new");
    ShowFn show = symbol<ShowFn>(m_notify, "notify_notification_show");
    m_unref = symbol<UnrefFn>(m_gobject, "g_object_unref");
    m_errorFree = symbol<ErrorFreeFn>(m_glib, "g_error_free");
    if (!init || !m_new || !show || !m_unref || !m_errorFree) {
        m_loadError = error = "libnotify lacks the functions it should have";
        return false;
    }
    if (!init("Sketchmobile")) {
        m_loadError = error = "libnotify could not start";
        return false;
    }
    // Set last, so a failure at any earlier step leaves m_show null.
    m_show = show;
    return true;
}

bool LibnotifyNotifier::show(const std::string& title, const std::string& text, std::string& error) {
    if (!load(error)) return false;
    void* notification = m_new(title.c_str(), text.c_str(), nullptr);
    if (!notification) {
        error = "libnotify made no notification";
        return false;
    }
    void* gerror = nullptr;
    const bool shown = m_show(notification, &gerror) != 0;
    if (!shown) {
        const auto* e = static_cast<const GErrorRecord*>(gerror);
        // The message is copied into the string before g_error_free releases the record that holds
        // it.
        error = e && e->message ? e->message : "the notification service refused it";
    }
    if (gerror) m_errorFree(gerror);
    m_unref(notification);
    return shown;
}

} // namespace sm::services
