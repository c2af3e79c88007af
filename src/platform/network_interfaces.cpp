/*
 * Lists network interfaces through one of two builds of the same function: the page reports a
 * single made-up entry while online, the desktop walks the system's address list and judges each
 * address with isUsableAddress.
 */
#include "platform/network_interfaces.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#endif

#include <cstdint>

namespace sm {

#ifdef __EMSCRIPTEN__

namespace {
// Without a navigator object the answer is online.
EM_JS(int, browserIsOnline, (), { return (typeof navigator === 'undefined' || navigator.onLine) ? 1 : 0; });
} // namespace

std::vector<NetworkInterface> readNetworkInterfaces() {
    std::vector<NetworkInterface> list;
    if (browserIsOnline()) list.push_back({"browser", true, true, false, true});
    return list;
}

#else

namespace {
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
    // Other families, such as link-layer entries, do not count as addresses.
    return false;
}
} // namespace

std::vector<NetworkInterface> readNetworkInterfaces() {
    std::vector<NetworkInterface> list;
    ifaddrs* addresses = nullptr;
    if (getifaddrs(&addresses) != 0) return list;
    // The system lists one entry per address, so an interface with several appears repeatedly
    // under the same name.
    for (const ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        NetworkInterface item;
        item.name = entry->ifa_name ? entry->ifa_name : "";
        item.up = (entry->ifa_flags & IFF_UP) != 0;
        item.running = (entry->ifa_flags & IFF_RUNNING) != 0;
        item.loopback = (entry->ifa_flags & IFF_LOOPBACK) != 0;
        item.hasAddress = isUsableAddress(entry->ifa_addr);
        list.push_back(std::move(item));
    }
    // The names are already copied into strings, so the list can go.
    freeifaddrs(addresses);
    return list;
}

#endif

} // namespace sm
