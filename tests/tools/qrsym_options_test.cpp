// The program's option table against the documents that list the options:
// the manual page's OPTIONS section and README's list. An option added to the
// table and to neither, or a document naming an option the table lacks,
// fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli_support.h"
#include "option_table.h"
#include "option_values.h"
#include "qrsym/qrsym.h"

namespace {

std::string ReadSourceFile(const std::string& name) {
    std::ifstream in(std::string(QRSYM_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-';
}

// The runs of characters of a text for which inWord holds.
std::vector<std::string> Words(const std::string& text, bool (*inWord)(char)) {
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        size_t end = i;
        while (end < text.size() && inWord(text[end])) ++end;
        if (end > i) words.push_back(text.substr(i, end - i));
        i = end + (end == i ? 1 : 0);
    }
    return words;
}

// The option words of a text: "--name" and "-x", not inside other words.
std::vector<std::string> OptionWords(const std::string& text) {
    std::vector<std::string> options;
    for (const std::string& w : Words(text, IsWordChar)) {
        const size_t dashes = w.rfind("--", 0) == 0 ? 2 : w.rfind("-", 0) == 0 ? 1 : 0;
        if (dashes == 0 || w.size() == dashes || w[dashes] == '-') continue;
        if (dashes == 2 || w.size() == 2) options.push_back(w);
    }
    return options;
}

// Roff text as read: font changes (\fB, \fR ...) dropped, "\-" a hyphen.
std::string Unroff(const std::string& line) {
    std::string text;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == '-') {
            text += '-';
            ++i;
        } else if (line[i] == '\\' && i + 2 < line.size() && line[i + 1] == 'f') {
            i += 2;
        } else {
            text += line[i];
        }
    }
    return text;
}

// An option of the table as the program keeps it.
struct TableOption {
    char letter;  // 0: none
    bool otherName;
    qrsym_cli::Topic topic;
};

// The table's options by long name ("--size").
std::map<std::string, TableOption> TableOptions() {
    std::map<std::string, TableOption> options;
    for (int i = 0; i < qrsym_cli::LongOptionCount(); ++i) {
        const option& o = qrsym_cli::LongOptions()[i];
        const qrsym_cli::LongOptionInfo& info = qrsym_cli::InfoOf(i);
        options["--" + std::string(o.name)] = {o.val < 256 ? static_cast<char>(o.val) : '\0',
                                               info.primary != i, info.topic};
    }
    return options;
}

// A group of option words written together (a tag of the manual page, an
// item of README's list), checked against the table: every long name is an
// option, every short one is the letter of a long name beside it.
void ExpectKnownOptions(const std::vector<std::string>& words, const std::string& where) {
    const auto options = TableOptions();
    std::set<char> letters;
    for (const std::string& w : words) {
        if (w[1] != '-') continue;
        auto it = options.find(w);
        if (it == options.end()) {
            ADD_FAILURE() << where << " names " << w << ", which the program does not have";
            continue;
        }
        if (it->second.letter != 0) letters.insert(it->second.letter);
    }
    for (const std::string& w : words)
        if (w[1] != '-' && letters.count(w[1]) == 0)
            ADD_FAILURE() << where << ": " << w << " is not the short name of an option beside it";
}

// The words of each tag of the manual page's OPTIONS section (the line after
// .TP), and all the option words of the section.
struct ManPage {
    std::vector<std::vector<std::string>> tags;
    std::set<std::string> mentioned;
};

ManPage ReadManPage() {
    ManPage page;
    bool inOptions = false;
    bool tagNext = false;
    for (const std::string& line : Lines(ReadSourceFile("docs/qrsym.1"))) {
        if (line.rfind(".SH", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (!inOptions) continue;
        const std::vector<std::string> words = OptionWords(Unroff(line));
        page.mentioned.insert(words.begin(), words.end());
        if (tagNext) page.tags.push_back(words);
        tagNext = line == ".TP";
    }
    return page;
}

// Each option reads its value with a handler, another name with the handler
// of the option it names.
TEST(QrsymOptions, EachOptionHasAHandler) {
    ASSERT_EQ(qrsym_cli::LongOptions()[qrsym_cli::LongOptionCount()].name, nullptr);
    for (int i = 0; i < qrsym_cli::LongOptionCount(); ++i) {
        const qrsym_cli::LongOptionInfo& info = qrsym_cli::InfoOf(i);
        EXPECT_NE(info.handler, nullptr) << qrsym_cli::LongOptions()[i].name;
        ASSERT_LE(info.primary, i);
        EXPECT_EQ(info.handler, qrsym_cli::InfoOf(info.primary).handler);
        EXPECT_EQ(qrsym_cli::LongOptions()[i].val, qrsym_cli::LongOptions()[info.primary].val);
    }
}

TEST(QrsymOptions, ManPageTellsEveryOptionOfTheTable) {
    const ManPage page = ReadManPage();
    ASSERT_GT(page.tags.size(), 10u) << "no OPTIONS section with .TP entries in docs/qrsym.1";
    for (const auto& [name, row] : TableOptions()) {
        if (row.otherName) {
            // Another name is told with its option.
            EXPECT_EQ(page.mentioned.count(name), 1u) << name << " is not in the manual page";
            continue;
        }
        bool tagged = false;
        for (const std::vector<std::string>& tag : page.tags)
            for (const std::string& w : tag)
                if (w == name) {
                    tagged = true;
                    if (row.letter == 0) continue;
                    EXPECT_NE(std::find(tag.begin(), tag.end(), std::string("-") + row.letter),
                              tag.end())
                        << "the manual page's entry of " << name << " lacks -" << row.letter;
                }
        EXPECT_TRUE(tagged) << name << " has no entry in the manual page's OPTIONS";
    }
    for (const std::vector<std::string>& tag : page.tags)
        ExpectKnownOptions(tag, "the manual page's entry of " + (tag.empty() ? "?" : tag.back()));
}

// README's list: one item a section of --help, "- Heading: `-x`/`--name`,
// ...", under "### All options".
TEST(QrsymOptions, ReadmeListsEveryOptionUnderItsSectionOfHelp) {
    std::map<std::string, std::string> items;  // heading -> its text
    std::string heading;
    bool inList = false;
    for (const std::string& line : Lines(ReadSourceFile("README.md"))) {
        if (line.rfind("#", 0) == 0) inList = line == "### All options";
        if (!inList) continue;
        const size_t colon = line.find(": ");
        if (line.rfind("- ", 0) == 0 && colon != std::string::npos) {
            heading = line.substr(2, colon - 2);
            items[heading] = line.substr(colon + 2);
        } else if (!heading.empty() && line.rfind("  ", 0) == 0) {
            items[heading] += " " + line;
        } else {
            heading.clear();
        }
    }
    ASSERT_FALSE(items.empty()) << "README.md has no list under \"### All options\"";

    static const char* const kHeadings[] = {"Output", "Symbol", "Batch", "GS1", "Data and program"};
    for (const auto& [name, row] : TableOptions()) {
        const std::string& item = items[kHeadings[static_cast<int>(row.topic)]];
        std::string written = "`" + name + "`";
        if (row.letter != 0) written = std::string("`-") + row.letter + "`/" + written;
        EXPECT_NE(item.find(written), std::string::npos)
            << "README's list lacks " << written << " in its item "
            << kHeadings[static_cast<int>(row.topic)];
    }
    for (const auto& [name, text] : items) {
        EXPECT_NE(std::find(std::begin(kHeadings), std::end(kHeadings), name), std::end(kHeadings))
            << "README's list has an item " << name << ", which is no section of --help";
        ExpectKnownOptions(OptionWords(text), "README's list (" + name + ")");
    }
}

// The -t refusal lists the names beside the table of formats: each name it
// gives is taken, and each format of the library is among them.
TEST(QrsymOptions, TypeRefusalNamesEveryFormat) {
    qrsym_test::ScratchDir dir;
    const qrsym_test::RunResult r = qrsym_test::RunQrsym({"-t", "gif", "x"}, dir.path());
    ASSERT_EQ(r.status, 2);
    const std::string lead = "expected ";
    const size_t at = r.err.find(lead);
    ASSERT_NE(at, std::string::npos) << r.err;
    std::string list = r.err.substr(at + lead.size());
    list = list.substr(0, list.find('\n'));
    std::set<std::string> names;
    for (const std::string& w :
         Words(list, [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
        if (w != "or") names.insert(w);
    for (const std::string& name : names) {
        qrsym_cli::Options o;
        EXPECT_TRUE(qrsym_cli::ParseFormat(name.c_str(), &o)) << name;
    }
    for (int f = 0; f < QRSYM_FORMAT_COUNT; ++f) {
        qrsym_format_info info{};
        info.size = sizeof info;
        ASSERT_EQ(qrsym_format_get(f, &info), QRSYM_OK);
        EXPECT_EQ(names.count(info.name), 1u) << "-t's refusal does not name " << info.name;
    }
}

}  // namespace
