/*
 * Reduces the machine's network interfaces to one of three states and answers queries with it. A
 * query checks in turn whether the service has started, whether an override is set, and only then
 * calls the probe, which by default feeds readInterfaces() into reachabilityOf(). Nothing is
 * cached, so each such query sees the interfaces as they are then.
 */
#include "services/local_reachability.h"

#include "services/service_support.h"

namespace sm::services {

namespace {

constexpr const char* kSource = "reachability";

// Matches only at the start of the name: "wwan0" counts, "eth0" does not.
bool isMobileBroadband(const std::string& name) {
    for (const char* prefix : {"wwan", "rmnet", "ppp"})
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

} // namespace

const char* reachabilityName(NetworkReachability state) {
    switch (state) {
    case NetworkReachability::notReachable:
        return "not reachable";
    case NetworkReachability::reachableViaCarrierDataNetwork:
        return "carrier data";
    case NetworkReachability::reachableViaLocalAreaNetwork:
        return "local network";
    }
    return "unknown";
}

// One usable interface that is not mobile broadband settles the answer at once, whatever the list
// order. With only "wwan0" usable the result is carrier data; adding a usable "wlan0" makes it
// local network. An empty list gives not reachable.
NetworkReachability reachabilityOf(const std::vector<InterfaceAddress>& interfaces) {
    bool carrier = false;
    for (const InterfaceAddress& entry : interfaces) {
        if (!entry.up || !entry.running || entry.loopback || !entry.hasAddress) continue;
        if (!isMobileBroadband(entry.name)) return NetworkReachability::reachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::reachableViaCarrierDataNetwork : NetworkReachability::notReachable;
}

std::vector<InterfaceAddress> readInterfaces() {
    return readNetworkInterfaces();
}

LocalReachability::LocalReachability(bool offline, bool failToStart,
                                     std::function<NetworkReachability()> probe)
    : m_failToStart(failToStart), m_probe(std::move(probe)) {
    if (offline) m_override = NetworkReachability::notReachable;
}

bool LocalReachability::initialize() {
    bool started;
    if (!beginInitialise(kSource, m_initialized, m_failToStart, started)) return started;
    record(kSource, m_override ? std::string("initialised (override ") + reachabilityName(*m_override) + ")"
                               : std::string("initialised"));
    return true;
}

NetworkReachability LocalReachability::networkReachability() {
    // Checked before the override, so a service that has not started reports not reachable even if
    // an override says otherwise.
    if (!m_initialized) {
        record(kSource, "network not reachable (not started)");
        return NetworkReachability::notReachable;
    }
    if (m_override) {
        record(kSource, std::string("network ") + reachabilityName(*m_override) + " (override)");
        return *m_override;
    }
    const NetworkReachability state = m_probe();
    record(kSource, std::string("network ") + reachabilityName(state));
    return state;
}

void LocalReachability::setOverride(std::optional<NetworkReachability> state) {
    // An empty value hands later queries back to the probe. This also works before initialize().
    m_override = state;
    record(kSource,
           state ? std::string("override ") + reachabilityName(*state) : std::string("override cleared"));
}

} // namespace sm::services
