/*
 * Writes each message straight to stderr under a level prefix, while two flags decide whether
 * debug and info lines appear. Warnings and errors share one counter, which nothing here resets,
 * so readers should compare against an earlier count.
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

} // namespace sm::log
