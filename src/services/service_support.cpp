/*
 * Formats numbers and exception messages for the event log.
 */
#include "services/service_support.h"

#include <cstdio>

namespace sm::services {

std::string formatNumber(double value) {
    // Six significant digits at most, so 1234567 becomes "1.23457e+06"; even with sign and
    // exponent that fits in 32 characters.
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

std::string errorText(const std::exception& error) {
    const std::string message = error.what();
    const auto end = message.find("] ");
    return message.rfind("[json.exception.", 0) == 0 && end != std::string::npos ? message.substr(end + 2)
                                                                                 : message;
}

} // namespace sm::services
