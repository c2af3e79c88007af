// Locale-independent conversions between numbers and text. The standard's floating-point
// from_chars and to_chars where the library has them (the desktop), the C library's in the C
// locale where it does not (the web build's C++ library).
#pragma once

#include <charconv>
#include <string>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#endif

namespace sm {

// Reads a decimal floating-point number (fixed or scientific, no hexadecimal) from [begin, end);
// returns where it stopped and an error code as std::from_chars does.
inline std::from_chars_result parseFloatingPoint(const char* begin, const char* end, double& value) {
#ifdef __EMSCRIPTEN__
    // strtod needs a terminated string and takes forms from_chars does not (hexadecimal, leading
    // spaces, "inf"): those are cut off here first.
    std::string text(begin, end);
    const size_t bad = text.find_first_not_of("0123456789+-.eE");
    if (bad != std::string::npos) text.resize(bad);
    if (text.empty() || text[0] == '+') return {begin, std::errc::invalid_argument};
    errno = 0;
    char* stop = nullptr;
    const double v = std::strtod(text.c_str(), &stop);
    if (stop == text.c_str()) return {begin, std::errc::invalid_argument};
    if (errno == ERANGE) return {begin + (stop - text.c_str()), std::errc::result_out_of_range};
    value = v;
    return {begin + (stop - text.c_str()), std::errc()};
#else
    return std::from_chars(begin, end, value, std::chars_format::general);
#endif
}

// The shortest text that reads back as the same float.
inline std::string formatFloatingPoint(float value) {
#ifdef __EMSCRIPTEN__
    char text[32];
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value) break;
    }
    return text;
#else
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string();
#endif
}

} // namespace sm
