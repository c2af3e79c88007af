// Game analytics recorded to the event log, with remote values read from a local JSON file.
#pragma once

#include "services/game_analytics.h"
#include "services/service_support.h"

#include <map>

namespace sm::services {

class LocalGameAnalytics final : public GameAnalytics {
public:
    // `remoteConfigPath`: a JSON object of names to string, number or boolean values; read when the
    // values are delivered, `remoteConfigDelaySeconds` after initialize.
    LocalGameAnalytics(std::string remoteConfigPath, double remoteConfigDelaySeconds, bool failToStart);

    bool initialize() override;
    bool isInitialized() const override { return m_initialized; }
    void addProgressionEvent(const ProgressionEvent& event) override;
    void addDesignEvent(const std::string& eventId, std::optional<double> value = std::nullopt) override;
    void addAdEvent(AdAction action, AdType type, const std::string& network,
                    const std::string& placement) override;
    int addRemoteConfigsListener(std::function<void()> listener) override;
    void removeRemoteConfigsListener(int id) override;
    bool isRemoteConfigsReady() const override { return m_remoteReady; }
    std::string remoteConfigValue(const std::string& name) const override;
    void subscribeToAdImpressions(AdMediation& ads) override;

private:
    void deliverRemoteConfigs();
    void send(const std::string& text);

    std::string m_remoteConfigPath;
    double m_remoteConfigDelaySeconds;
    bool m_failToStart;
    bool m_initialized = false;
    bool m_remoteReady = false;
    std::map<std::string, std::string> m_remoteValues;
    ListenerList<std::function<void()>> m_remoteListeners;
    int m_lastListenerId = 0;
    // Impression handlers hold a weak reference to this, so an ad service that outlives us
    // calls nothing on a dead object.
    std::shared_ptr<LocalGameAnalytics*> m_self = std::make_shared<LocalGameAnalytics*>(this);
    OwnedCalls m_calls;
};

// Reads remote values from a JSON file. Returns false with `error` (naming the file and the place)
// when the file exists but is malformed; a missing file gives no values and no error.
bool readRemoteValues(const std::string& path, std::map<std::string, std::string>& values, bool& found,
                      std::string& error);

} // namespace sm::services
