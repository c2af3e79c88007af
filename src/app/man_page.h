// The manual page, made from the --help text, so the two always list the same options,
// subcommands, exit statuses and files.
#pragma once

#include <string>

namespace app {

// Turns a help text laid out as `helpText()` lays it out (usage lines, a paragraph, then sections
// headed "Name:" whose entries start two spaces in) into a section-6 manual page in man(7) markup.
// `version` and `date` go into the page's title line, `summary` into its NAME line.
std::string manPage(const std::string& help, const std::string& version, const std::string& date,
                    const std::string& summary);

} // namespace app
