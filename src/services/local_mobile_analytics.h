// Mobile analytics recorded to the event log.
#pragma once

#include "services/mobile_analytics.h"
#include "services/service_support.h"

#include <optional>

namespace sm::services {

class LocalMobileAnalytics final : public MobileAnalytics {
public:
    LocalMobileAnalytics(double dependencyCheckSeconds, bool failToStart)
        : m_checkSeconds(dependencyCheckSeconds), m_failToStart(failToStart) {}

    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override;
    // Points into m_app, so the pointer must not be used after this object is gone. It is null
    // until a check has reported available.
    const MobileApp* defaultApp() const override { return m_app ? &*m_app : nullptr; }
    void logEvent(const std::string& name, const std::vector<EventParameter>& parameters = {}) override;

private:
    double m_checkSeconds;
    bool m_failToStart;
    // Doubles as the started flag: logEvent looks at it, and once set it is not cleared.
    std::optional<MobileApp> m_app;
    OwnedCalls m_calls;
};

} // namespace sm::services
