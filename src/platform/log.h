// The engine's log: one line per message on stderr. Debug lines show only when verbose.
#pragma once

#include <string>

namespace sm::log {

void setVerbose(bool verbose);
bool isVerbose();
// Silences info lines (tests); warnings and errors still show.
void setQuiet(bool quiet);
void debug(const std::string& message);
void info(const std::string& message);
void warn(const std::string& message);
void error(const std::string& message);
// Number of warnings and errors since launch (tests read it).
int warningCount();
// `text` fit for one line of output: a backslash, tab, newline, carriage return or other control
// character is written as its escape (\\, \t, \n, \r, \xNN), so a name cannot forge a line.
std::string printable(const std::string& text);

} // namespace sm::log
