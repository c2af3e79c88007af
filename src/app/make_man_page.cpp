// Prints the manual page made from the --help text (a build step; not installed).
#include "app/cli.h"
#include "app/man_page.h"

#include <iostream>

int main() {
    std::cout << app::manPage(app::helpText(), SKETCHMOBILE_VERSION, SKETCHMOBILE_RELEASE_DATE,
                              SKETCHMOBILE_SUMMARY);
    return 0;
}
