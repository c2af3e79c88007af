// Attribution recorded to the event log.
#pragma once

#include "services/attribution.h"

namespace sm::services {

class LocalAttribution final : public Attribution {
public:
    explicit LocalAttribution(bool failToStart) : m_failToStart(failToStart) {}

    bool initialize() override;
    void trackEvent(const std::string& name, const EventValues& values = {}) override;
    void startAdRevenue() override;
    void logAdRevenue(const AdRevenue& revenue) override;

private:
    // Handed to beginInitialise, which settles whether initialize goes on.
    bool m_failToStart;
    bool m_initialized = false;
    // Becomes true only in startAdRevenue, and only when m_initialized is already true; nothing
    // sets it back.
    bool m_adRevenueStarted = false;
};

} // namespace sm::services
