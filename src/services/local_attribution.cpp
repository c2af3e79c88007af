/*
 * Writes attribution calls to the event log as lines of text. Calls have to come in order:
 * initialize, then startAdRevenue, then logAdRevenue, while trackEvent needs only the first. A
 * call that comes too early is still recorded, with the reason it was dropped, and is not replayed
 * later.
 */
#include "services/local_attribution.h"

#include "services/service_support.h"

namespace sm::services {

namespace {

constexpr const char* kSource = "attribution";

// Each pair starts with its own space, so the result can be appended to any line: a value 1 named
// a gives " a=1", and no values give an empty text.
std::string describeValues(const EventValues& values) {
    std::string text;
    for (const auto& [name, value] : values)
        text += " " + name + "=" + value;
    return text;
}

} // namespace

bool LocalAttribution::initialize() {
    bool started;
    if (!beginInitialise(kSource, m_initialized, m_failToStart, started)) return started;
    record(kSource, "initialised");
    return true;
}

void LocalAttribution::trackEvent(const std::string& name, const EventValues& values) {
    const std::string text = "event " + name + describeValues(values);
    record(kSource, m_initialized ? text : text + " dropped: not initialised");
}

void LocalAttribution::startAdRevenue() {
    if (!m_initialized) {
        record(kSource, "ad revenue start dropped: not initialised");
        return;
    }
    m_adRevenueStarted = true;
    record(kSource, "ad revenue started");
}

void LocalAttribution::logAdRevenue(const AdRevenue& revenue) {
    const std::string text = "ad revenue " + formatNumber(revenue.revenue) + " " + revenue.currency +
                             " network " + revenue.monetizationNetwork + " mediation " +
                             revenue.mediationNetwork + describeValues(revenue.additional);
    // The checks follow the start order, so the line names the earliest step that is absent.
    if (!m_initialized)
        record(kSource, text + " dropped: not initialised");
    else if (!m_adRevenueStarted)
        record(kSource, text + " dropped: ad revenue not started");
    else
        record(kSource, text);
}

} // namespace sm::services
