/*
 * Works out the kind of network from the machine's own interfaces, without contacting a host.
 * readInterfaces copies the system's list into plain entries and reachabilityOf reduces such a
 * list to one state. LocalReachability answers from an override if one is set and otherwise asks
 * the probe it was given. Until initialize has succeeded it answers not reachable.
 */
#include "services/local_reachability.h"

#include "services/service_support.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

namespace sm::services {

namespace {

constexpr const char* kSource = "reachability";

// Link-local and loopback addresses exist without any network beyond the machine.
bool isUsableAddress(const sockaddr* address) {
    if (!address) return false;
    if (address->sa_family == AF_INET) {
        const std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr);
        const bool loopback = (ip >> 24) == 127;
        const bool linkLocal = (ip >> 16) == 0xa9fe; // 169.254/16
        return !loopback && !linkLocal;
    }
    if (address->sa_family == AF_INET6) {
        const in6_addr& ip = reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr;
        return !IN6_IS_ADDR_LOOPBACK(&ip) && !IN6_IS_ADDR_LINKLOCAL(&ip) && !IN6_IS_ADDR_UNSPECIFIED(&ip);
    }
    // Other families, such as the link-layer entries Linux lists, are not IP addresses and do not
    // count.
    return false;
}

bool isMobileBroadband(const std::string& name) {
    // rfind from position 0 can match only at the start, so this is a prefix test: "ppp0" matches
    // and "xppp0" does not.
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

// A usable interface that is not mobile broadband decides at once, while a mobile one is only
// remembered, so the order of the list does not matter: wwan0 with eth0 gives local network, wwan0
// alone gives carrier data, and an empty list gives not reachable.
NetworkReachability reachabilityOf(const std::vector<InterfaceAddress>& interfaces) {
    bool carrier = false;
    for (const InterfaceAddress& entry : interfaces) {
        if (!entry.up || !entry.running || entry.loopback || !entry.hasAddress) continue;
        if (!isMobileBroadband(entry.name)) return NetworkReachability::reachableViaLocalAreaNetwork;
        carrier = true;
    }
    return carrier ? NetworkReachability::reachableViaCarrierDataNetwork : NetworkReachability::notReachable;
}

// The system lists one entry per address, so an interface can appear several times, and only those
// with a usable address count later. If the list cannot be read the result is empty, which
// reachabilityOf takes as not reachable.
std::vector<InterfaceAddress> readInterfaces() {
    std::vector<InterfaceAddress> list;
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) return list;
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        InterfaceAddress item;
        item.name = entry->ifa_name ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        item.hasAddress = isUsableAddress(entry->ifa_addr);
        list.push_back(std::move(item));
    }
    // Safe to release here because the names were copied into strings and the addresses reduced to
    // a flag.
    freeifaddrs(addresses);
    return list;
}

LocalReachability::LocalReachability(bool offline, bool failToStart,
                                     std::function<NetworkReachability()> probe)
    : m_failToStart(failToStart), m_probe(std::move(probe)) {
    // Offline is just an override set from the start, so setOverride can later replace or clear
    // it.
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
    // Checked before the override, so an override does not make the service answer before it has
    // started.
    if (!m_initialized) {
        record(kSource, "network not reachable (not started)");
        return NetworkReachability::notReachable;
    }
    if (m_override) {
        record(kSource, std::string("network ") + reachabilityName(*m_override) + " (override)");
        return *m_override;
    }
    // Asked afresh on each call, with no stored result. The probe must not be empty, as calling an
    // empty std::function throws.
    const NetworkReachability state = m_probe();
    record(kSource, std::string("network ") + reachabilityName(state));
    return state;
}

// Works before initialize too. Passing no state returns the service to the probe.
void LocalReachability::setOverride(std::optional<NetworkReachability> state) {
    m_override = state;
    record(kSource,
           state ? std::string("override ") + reachabilityName(*state) : std::string("override cleared"));
}

} // namespace sm::services
