// The machine's network interfaces, as the operating system reports them. In a web page, which
// sees none, the browser's own online state stands for one interface.
#pragma once

#include <string>
#include <vector>

namespace sm {

struct NetworkInterface {
    std::string name;
    bool up = false;      // administratively up
    bool running = false; // has a carrier
    bool loopback = false;
    bool hasAddress = false; // an IPv4 or IPv6 address that is neither loopback nor link-local
};

// The interfaces now (getifaddrs on the desktop); empty when they cannot be read.
std::vector<NetworkInterface> readNetworkInterfaces();

} // namespace sm
