/*
 * Writes tagged lines to stderr through one helper; two process-wide flags filter debug and info,
 * while warnings and errors always print and share a counter. Messages go out as given, so
 * escaping is a separate step callers make with printable.
 */
#include "platform/log.h"

#include <cstdio>

namespace sm::log {
namespace {
bool g_verbose = false;
bool g_quiet = false;
int g_warnings = 0;
void emit(const char* level, const std::string& m) {
    std::fprintf(stderr, "sketchmobile: %s%s\n", level, m.c_str());
}
} // namespace

void setVerbose(bool v) { g_verbose = v; }
bool isVerbose() { return g_verbose; }
void setQuiet(bool q) { g_quiet = q; }
void debug(const std::string& m) {
    if (g_verbose) emit("debug: ", m);
}
void info(const std::string& m) {
    if (!g_quiet) emit("", m);
}
void warn(const std::string& m) {
    ++g_warnings;
    emit("warning: ", m);
}
void error(const std::string& m) {
    ++g_warnings;
    emit("error: ", m);
}
int warningCount() { return g_warnings; }

std::string printable(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out;
    // Unsigned, so UTF-8 bytes from 0x80 up compare above 0x20 and are copied unchanged.
    for (unsigned char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                // Two digits, high nibble first: byte 0x1b gives \x1b.
                out += "\\x";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out;
}

} // namespace sm::log
