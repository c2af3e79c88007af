// Opening the app's store page (or another web address) with the system's URL handler.
#pragma once

#include <string>

namespace sm::services {

class StorePage {
public:
    virtual ~StorePage() = default;
    // Starts the service; false when it cannot (nothing is opened then).
    virtual bool initialize() = 0;
    // Opens the app's store page, the address from the settings. Same result as openAddress.
    virtual bool openStorePage() = 0;
    // Opens a web address. Only http and https addresses are accepted; returns false when the
    // address is refused or no URL handler could be started.
    virtual bool openAddress(const std::string& address) = 0;
};

// Whether `address` is a plain http or https address with a host and no blanks or control
// characters, the only kind handed to the URL handler.
bool isWebAddress(const std::string& address);

} // namespace sm::services
