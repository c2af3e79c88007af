/*
 * Answers a dependency check after a delay and records analytics events in the event log. A check
 * that reports available creates the default app, and that app is what lets logEvent record an
 * event without marking it dropped. A caller therefore has to wait for the callback, not just for
 * checkAndFixDependencies to return.
 */
#include "services/local_mobile_analytics.h"

namespace sm::services {

namespace {

constexpr const char* kSource = "mobile_analytics";

std::string describeValue(const std::variant<std::string, double, std::int64_t>& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* number = std::get_if<double>(&value)) return formatNumber(*number);
    // With text and double ruled out, the integer is the type left.
    return std::to_string(std::get<std::int64_t>(value));
}

} // namespace

const char* dependencyStatusName(DependencyStatus status) {
    switch (status) {
    case DependencyStatus::available:
        return "available";
    case DependencyStatus::unavailableDisabled:
        return "unavailable disabled";
    case DependencyStatus::unavailableInvalid:
        return "unavailable invalid";
    case DependencyStatus::unavailableMissing:
        return "unavailable missing";
    case DependencyStatus::unavailableOther:
        return "unavailable other";
    }
    return "unknown";
}

void LocalMobileAnalytics::checkAndFixDependencies(std::function<void(DependencyStatus)> done) {
    record(kSource, "dependency check");
    m_calls.post(
        [this, done = std::move(done)] {
            const DependencyStatus status =
                m_failToStart ? DependencyStatus::unavailableOther : DependencyStatus::available;
            // The app exists before `done` runs, so the callback can already use defaultApp and
            // logEvent. A repeated check keeps the app that is there, so pointers handed out by
            // defaultApp stay valid.
            if (status == DependencyStatus::available && !m_app) m_app = MobileApp{"[DEFAULT]"};
            record(kSource, std::string("dependency check: ") + dependencyStatusName(status) +
                                (m_failToStart ? " (configured to fail to start)" : ""));
            // An empty callback is allowed; the check then only sets up the app.
            if (done) done(status);
        },
        m_checkSeconds);
}

void LocalMobileAnalytics::logEvent(const std::string& name, const std::vector<EventParameter>& parameters) {
    std::string text = "event " + name;
    for (const EventParameter& parameter : parameters)
        text += " " + parameter.name + "=" + describeValue(parameter.value);
    record(kSource, m_app ? text : text + " dropped: dependencies not available");
}

} // namespace sm::services
