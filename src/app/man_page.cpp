#include "app/man_page.h"

#include <cctype>
#include <regex>
#include <sstream>
#include <vector>

namespace app {

namespace {

// Text for a line of running prose: backslashes kept literal, option dashes as minus signs, and
// nothing that troff would take for a request at the start of a line. In a term every dash is a
// minus ("--quit-after-win").
std::string escapeText(const std::string& s, bool inTerm = false) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-' && (inTerm || i == 0 || !std::isalnum(static_cast<unsigned char>(s[i - 1])))) {
            out += "\\-"; // "--frames", "-1": a minus, which stays one when copied from the page
        } else {
            out += c;
        }
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string trim(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

size_t indentOf(const std::string& s) {
    const size_t n = s.find_first_not_of(' ');
    return n == std::string::npos ? s.size() : n;
}

// An entry's term: the command word, option, path or variable in bold, its placeholders (KEY,
// WxH, the PATH of PATH.events) in italics, brackets of optional parts in roman.
std::string term(const std::string& t) {
    std::istringstream words(t);
    std::string w, out;
    bool first = true;
    while (words >> w) {
        std::string open, close;
        while (!w.empty() && w.front() == '[')
            open += '[', w.erase(0, 1);
        while (!w.empty() && w.back() == ']')
            close += ']', w.pop_back();
        bool upper = false;
        for (char c : w)
            upper |= std::isupper(static_cast<unsigned char>(c)) != 0;
        std::string styled;
        if (w.rfind("PATH", 0) == 0) {
            styled = "\\fIPATH\\fR" + (w.size() > 4 ? "\\fB" + escapeText(w.substr(4), true) + "\\fR" : "");
        } else {
            styled = (!first && upper ? "\\fI" : "\\fB") + escapeText(w, true) + "\\fR";
        }
        if (!out.empty()) out += ' ';
        out += open + styled + close;
        first = false;
    }
    return out;
}

struct Entry {
    std::string term;
    std::vector<std::pair<bool, std::string>> body; // (verbatim, text) in order
};

struct Section {
    std::string title;
    std::vector<std::string> paragraph; // a section of running text ("Exit status: ...")
    std::vector<Entry> entries;
};

void addBody(Entry& e, bool verbatim, const std::string& text) {
    if (!e.body.empty() && e.body.back().first == verbatim) {
        e.body.back().second += (verbatim ? '\n' : ' ') + text;
    } else {
        e.body.emplace_back(verbatim, text);
    }
}

std::string upper(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Section names of the help text that man pages spell otherwise.
std::string manTitle(const std::string& helpTitle) {
    const std::string u = upper(helpTitle);
    if (u == "SUBCOMMANDS") return "COMMANDS";
    return u;
}

} // namespace

std::string manPage(const std::string& help, const std::string& version, const std::string& date,
                    const std::string& summary) {
    std::vector<std::string> lines;
    {
        std::istringstream in(help);
        std::string l;
        while (std::getline(in, l))
            lines.push_back(l);
    }

    std::vector<std::string> usage, description;
    std::vector<Section> sections;
    const std::regex header(R"(^([A-Z][a-z]+(?: [a-z]+)?):(?: (.*))?$)");
    size_t i = 0;
    // Usage lines, then the paragraph that says what the game is.
    for (; i < lines.size() && !trim(lines[i]).empty(); ++i) {
        std::string l = trim(lines[i]);
        if (l.rfind("Usage:", 0) == 0) l = trim(l.substr(6));
        usage.push_back(l);
    }
    for (; i < lines.size() && trim(lines[i]).empty(); ++i) {
    }
    for (; i < lines.size() && !trim(lines[i]).empty(); ++i)
        description.push_back(trim(lines[i]));

    size_t descColumn = 0;
    for (; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        std::smatch m;
        if (trim(l).empty()) {
            continue;
        } else if (indentOf(l) == 0 && std::regex_match(l, m, header)) {
            sections.push_back({m[1].str(), {}, {}});
            if (m[2].matched) sections.back().paragraph.push_back(trim(m[2].str()));
            // A paragraph section runs on at the left margin until a blank line.
            while (m[2].matched && i + 1 < lines.size() && !trim(lines[i + 1]).empty() &&
                   indentOf(lines[i + 1]) == 0)
                sections.back().paragraph.push_back(trim(lines[++i]));
        } else if (sections.empty()) {
            description.push_back(trim(l));
        } else if (indentOf(l) == 2) {
            // A new entry: the term, then (after two spaces or more) the start of its text.
            const std::string rest = l.substr(2);
            const size_t gap = rest.find("  ");
            Entry e;
            e.term = trim(rest.substr(0, gap));
            if (gap != std::string::npos) {
                descColumn = 2 + rest.find_first_not_of(' ', gap);
                addBody(e, false, trim(rest.substr(gap)));
            } else {
                descColumn = 0; // taken from the first line of its text
            }
            sections.back().entries.push_back(e);
        } else if (!sections.back().entries.empty()) {
            Entry& e = sections.back().entries.back();
            const size_t in = indentOf(l);
            if (descColumn == 0) descColumn = in;
            // Lines set in deeper than the text (the script's event forms) keep their layout.
            addBody(e, in > descColumn, in > descColumn ? l.substr(descColumn) : trim(l));
        } else {
            sections.back().paragraph.push_back(trim(l));
        }
    }

    std::ostringstream out;
    out << ".\\\" Made from the text of sketchmobile --help; edit that, not this page.\n";
    out << ".TH SKETCHMOBILE 6 \"" << date << "\" \"sketchmobile " << version << "\" \"Games\"\n";
    std::string name = summary;
    if (!name.empty()) name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    out << ".SH NAME\nsketchmobile \\- " << escapeText(name) << "\n";
    out << ".SH SYNOPSIS\n";
    for (size_t u = 0; u < usage.size(); ++u) {
        if (u) out << ".br\n";
        out << term(usage[u]) << "\n";
    }
    out << ".SH DESCRIPTION\n";
    for (const std::string& d : description)
        out << escapeText(d) << "\n";
    for (const Section& s : sections) {
        out << ".SH "
            << (manTitle(s.title).find(' ') != std::string::npos ? "\"" + manTitle(s.title) + "\""
                                                                 : manTitle(s.title))
            << "\n";
        for (const std::string& p : s.paragraph)
            out << escapeText(p) << "\n";
        for (const Entry& e : s.entries) {
            out << ".TP\n" << term(e.term) << "\n";
            for (const auto& [verbatim, text] : e.body) {
                if (verbatim) {
                    out << ".RS\n.nf\n";
                    std::istringstream vl(text);
                    for (std::string v; std::getline(vl, v);)
                        out << escapeText(v) << "\n";
                    out << ".fi\n.RE\n";
                } else {
                    out << escapeText(text) << "\n";
                }
            }
        }
    }
    return out.str();
}

} // namespace app
