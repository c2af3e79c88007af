/*
 * Opens a web page or a software-centre entry through the desktop's URL handler. openStorePage()
 * passes the configured address to openAddress(), so both go through the same checks. An address
 * must satisfy isWebAddress() or isSoftwareCentreEntry() before it reaches xdg-open, and without a
 * launcher it is only recorded.
 */
#include "services/local_store_page.h"

#include "services/service_support.h"

#include <cctype>
#include <string_view>

namespace sm::services {

namespace {

constexpr const char* kSource = "store";
constexpr std::size_t kMaxAddressLength = 2048;

// Only `text` is lowered, so `prefix` must be given in lower case. The cast is needed because
// tolower() is undefined for negative char values.
bool startsWithNoCase(const std::string& text, const char* prefix) {
    std::size_t i = 0;
    for (; prefix[i]; ++i)
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

bool isWebAddress(const std::string& address) {
    if (address.empty() || address.size() > kMaxAddressLength) return false;
    std::size_t hostStart = 0;
    if (startsWithNoCase(address, "https://"))
        hostStart = 8;
    else if (startsWithNoCase(address, "http://"))
        hostStart = 7;
    else
        return false;
    if (hostStart >= address.size()) return false;
    const char first = address[hostStart];
    if (first == '/' || first == '?' || first == '#' || first == '@' || first == ':') return false;
    for (unsigned char c : address)
        if (c <= 0x20 || c >= 0x7f) return false; // blanks, controls and raw non-ASCII
    return true;
}

std::string softwareCentreEntry() {
    // Adjacent string literals are joined at compile time, so SKETCHMOBILE_APP_ID has to be a
    // string literal.
    return "appstream:" SKETCHMOBILE_APP_ID;
}

bool isSoftwareCentreEntry(const std::string& address) {
    constexpr std::string_view scheme = "appstream:";
    // The scheme is matched in lower case only, at least one character must follow it, and the
    // limit of 255 includes the scheme.
    if (address.size() <= scheme.size() || address.size() > 255 || address.compare(0, scheme.size(), scheme) != 0)
        return false;
    const std::string_view id = std::string_view(address).substr(scheme.size());
    // Each part starts with a letter or '_' (so nothing reads as an option), none is empty.
    bool partStart = true;
    int parts = 1;
    for (const char c : id) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (c == '.') {
            if (partStart) return false;
            partStart = true;
            ++parts;
        } else if (partStart) {
            if (!letter) return false;
            partStart = false;
        } else if (!letter && !digit && c != '-') {
            return false;
        }
    }
    // "appstream:a.b" passes with two parts. "appstream:a" has only one, "appstream:a." ends while
    // a new part is still expected, and "appstream:a..b" has already failed at its second dot.
    return !partStart && parts >= 2;
}

bool LocalStorePage::initialize() {
    bool started;
    if (!beginInitialise(kSource, m_initialized, m_failToStart, started)) return started;
    record(kSource, "initialised");
    return true;
}

bool LocalStorePage::openStorePage() {
    record(kSource, "store page");
    return openAddress(m_address);
}

bool LocalStorePage::openAddress(const std::string& address) {
    if (!m_initialized) {
        record(kSource, "open dropped: not started");
        return false;
    }
    // Checked before the launcher is looked at, so a headless run refuses the same addresses as a
    // desktop run.
    if (!isWebAddress(address) && !isSoftwareCentreEntry(address)) {
        // Limits how much of a refused address goes into the log: one of 300 characters is cut to
        // 200 plus "...".
        const std::string shown = address.size() > 200 ? address.substr(0, 200) + "..." : address;
        record(kSource, "open refused: not an http or https address nor a software-centre entry: \"" + shown + "\"");
        return false;
    }
    if (!m_launcher) {
        record(kSource, "open " + address + " (headless: recorded only)");
        return true;
    }
    switch (m_launcher->launch({"xdg-open", address})) {
    case LaunchResult::started:
        record(kSource, "opened " + address);
        return true;
    case LaunchResult::toolMissing:
        record(kSource, "open " + address + " failed: no URL handler (xdg-open)");
        return false;
    case LaunchResult::failed:
        record(kSource, "open " + address + " failed: the URL handler could not be started");
        return false;
    }
    return false;
}

} // namespace sm::services
