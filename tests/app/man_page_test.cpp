// The manual page is made from the --help text: every option, subcommand, file and variable that
// --help lists is an entry of the page, in the section of the same name.
#include "app/cli.h"
#include "app/man_page.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// The page's sections by title, each with the text under it.
std::map<std::string, std::string> sectionsOf(const std::string& page) {
    std::map<std::string, std::string> out;
    std::istringstream in(page);
    std::string line, title;
    while (std::getline(in, line)) {
        if (line.rfind(".SH ", 0) == 0) {
            title = line.substr(4);
            // A title with a space comes quoted: `.SH "EXIT STATUS"` is stored under EXIT STATUS,
            // the key the test looks up.
            if (title.size() > 1 && title.front() == '"') title = title.substr(1, title.size() - 2);
        } else if (!title.empty()) {
            // Text before the first .SH has no title yet and is dropped, and a section without any
            // text gets no key.
            out[title] += line + "\n";
        }
    }
    return out;
}

// The first word of each entry of a help section: "--frames", "profile", "PATH.events".
std::vector<std::string> helpTerms(const std::string& help, const std::string& section) {
    std::vector<std::string> out;
    std::istringstream in(help);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        // An unindented line decides which section is open. Blank lines leave `inside` alone, so a
        // section runs on over them until the next unindented line.
        if (!line.empty() && line[0] != ' ')
            inside = line.rfind(section + ":", 0) == 0;
        else if (inside && line.size() > 2 && line.rfind("  ", 0) == 0 && line[2] != ' ')
            out.push_back(line.substr(2, line.find(' ', 2) - 2));
    }
    return out;
}

// How the page spells a word in bold: every dash a minus sign.
std::string bold(const std::string& w) {
    // The bold is left open, with no \fR, so the result matches whether the page goes on with an
    // argument or a line end. The backslash is literal in the replacement, where only $ is
    // special.
    return "\\fB" + std::regex_replace(w, std::regex("-"), "\\-");
}

TEST(ManPage, HasAnEntryForEverythingTheHelpLists) {
    const std::string help = app::helpText();
    const auto sections = sectionsOf(app::manPage(help, "1.2.3", "2027-01-02", "Draw a car"));
    struct Case {
        const char* helpSection;
        const char* manSection;
        size_t atLeast;
    };
    for (const Case& c : {Case{"Options", "OPTIONS", 20}, Case{"Subcommands", "COMMANDS", 5},
                          Case{"Files", "FILES", 5}, Case{"Environment", "ENVIRONMENT", 2}}) {
        SCOPED_TRACE(c.helpSection);
        const std::vector<std::string> terms = helpTerms(help, c.helpSection);
        // The floor keeps the loop below from passing on an empty list, as it would if the help's
        // layout changed and helpTerms found nothing.
        EXPECT_GE(terms.size(), c.atLeast) << "the help text lost its " << c.helpSection;
        // This has to stop the test here, since at() throws on a missing key.
        ASSERT_TRUE(sections.count(c.manSection));
        const std::string& body = sections.at(c.manSection);
        for (const std::string& t : terms) {
            // Placeholders are set in italics, so a term like PATH.events is looked up by its PATH
            // part alone.
            const std::string spelt = t.rfind("PATH", 0) == 0 ? "\\fIPATH\\fR" : bold(t);
            // With .TP on the line before, only a term that heads an entry counts, not a mention
            // in running text.
            EXPECT_NE(body.find(".TP\n" + spelt), std::string::npos) << t << " has no entry";
        }
    }
    // Every exit status the help gives is in the page.
    ASSERT_TRUE(sections.count("EXIT STATUS"));
    const std::string& status = sections.at("EXIT STATUS");
    for (const char* s : {"0 done", "1 the profile", "2 a bad command line"})
        EXPECT_NE(status.find(s), std::string::npos) << s;
}

TEST(ManPage, SetsTermsAndTextSafelyForTroff) {
    // A made-up help text, so the expected strings don't depend on the real one. Descriptions
    // start at column 24; the event form sits two deeper, which sets it apart as text to keep
    // unfilled.
    const std::string help = "Usage: game [options]\n"
                             "       game get KEY [--profile PATH]\n"
                             "\n"
                             "A game.\n"
                             "\n"
                             "Options:\n"
                             "  --quit-after-win SECONDS\n"
                             "                        end the run; see C:\\games\n"
                             "                        .hidden is not a request\n"
                             "  --script FILE         one event a line:\n"
                             "                          <seconds> down <x> <y>\n"
                             "                        x, y in the canvas\n"
                             "  --dot                 .dotfiles are kept\n"
                             "\n"
                             "Exit status: 0 done;\n"
                             "1 failed.\n";
    const std::string page = app::manPage(help, "1.2.3", "2027-01-02", "Draw a car");
    struct Case {
        const char* wanted;
        const char* why;
    };
    // Each string is looked for on its own, anywhere in the page. In troff \e prints a backslash,
    // and \& is a zero-width character that keeps a leading dot from being read as a request.
    for (const Case& c :
         {Case{".TH SKETCHMOBILE 6 \"2027-01-02\" \"sketchmobile 1.2.3\"", "title line, section 6"},
          Case{"sketchmobile \\- draw a car\n", "the NAME line starts in lower case"},
          Case{"\\fBgame\\fR \\fBget\\fR \\fIKEY\\fR [\\fB\\-\\-profile\\fR \\fIPATH\\fR]",
               "placeholders in italics"},
          Case{".TP\n\\fB\\-\\-quit\\-after\\-win\\fR \\fISECONDS\\fR\n", "every dash of an option a minus"},
          Case{"see C:\\egames .hidden is not", "a backslash kept, a dot mid-line as it is"},
          Case{"\\fB\\-\\-dot\\fR\n\\&.dotfiles", "a dot that starts a line is no request"},
          Case{".nf\n  <seconds> down <x> <y>\n.fi", "the event form keeps its layout"},
          Case{".fi\n.RE\nx, y in the canvas\n", "the text goes on after it"},
          Case{".SH \"EXIT STATUS\"\n0 done;\n1 failed.\n", "a paragraph section"}}) {
        SCOPED_TRACE(c.why);
        EXPECT_NE(page.find(c.wanted), std::string::npos) << page;
    }
}

} // namespace
