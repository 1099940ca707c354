// The settings keys as the README, the manual pages and the fuzzer's
// dictionary tell them, against the key table that load and save use: any
// difference fails, and the message shows the lines the table gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "settings/settings_file.h"

namespace tovirel {
namespace {

std::string sourceFile(std::string_view path) {
    std::ifstream file(std::string(TOVIREL_SOURCE_DIR) + "/" + std::string(path));
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The lines from the one equal to `first` up to, not including, the first
// after it that `ends` says ends the block.
template <typename Ends>
std::vector<std::string> blockFrom(const std::vector<std::string>& lines, std::string_view first, Ends ends) {
    std::vector<std::string> block;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!inside && line == first) inside = true;
        else if (inside && ends(line)) break;
        if (inside) block.push_back(line);
    }
    return block;
}

// `x` a literal in bold, *x* a value of the user's in italics, as troff
// writes them, and the few characters troff names.
std::string troff(std::string_view text) {
    constexpr std::pair<std::string_view, std::string_view> kNamed[] = {{"\u2014", "\\(em"}, {"\u2026", "..."}};
    std::string out;
    bool literal = false, value = false;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& n) { return text.substr(at).starts_with(n.first); });
        if (named != std::end(kNamed)) {
            out += named->second;
            at += named->first.size() - 1;
        } else if (c == '`' || (c == '*' && !literal)) {
            bool& open = c == '`' ? literal : value;
            out += open ? "\\fR" : (c == '`' ? "\\fB" : "\\fI");
            open = !open;
        } else if (c == '-' && literal) {
            out += "\\-";
        } else if (c == '\\') {
            out += "\\e";
        } else {
            out += c;
        }
    }
    return out;
}

std::string writtenBy(KeyWriter writer) {
    switch (writer) {
        case KeyWriter::BothPrograms: return "both programs";
        case KeyWriter::ComListProgram: return "the Windows program";
        case KeyWriter::User: break;
    }
    return "neither: the user's own";
}

std::vector<std::string> readmeRows() {
    std::vector<std::string> rows = {"| key | holds | written by |", "|---|---|---|"};
    for (const SettingsKeyDocument& key : settingsKeyDocuments()) {
        rows.push_back("| `" + std::string(key.name) + "` | " + std::string(key.holdsEnglish) + " | " +
                       writtenBy(key.writer) + " |");
    }
    return rows;
}

std::vector<std::string> manualRows(bool russian) {
    std::vector<std::string> rows;
    for (const SettingsKeyDocument& key : settingsKeyDocuments()) {
        rows.push_back(".TP");
        rows.push_back(".B " + std::string(key.name));
        rows.push_back(troff(russian ? key.holdsRussian : key.holdsEnglish) + ".");
        if (key.writer == KeyWriter::ComListProgram) {
            rows.push_back(russian ? "Записывает его только программа для Windows." : "Only the Windows program writes it.");
        } else if (key.writer == KeyWriter::User) {
            rows.push_back(russian ? "Программа этот ключ не записывает." : "Never written by the program.");
        }
    }
    return rows;
}

TEST(SettingsKeysDocument, TheReadmesTableIsTheKeyTables) {
    const auto lines = linesOf(sourceFile("README.md"));
    const auto table = blockFrom(lines, "| key | holds | written by |", [](const std::string& l) { return l.empty(); });
    EXPECT_EQ(joined(table), joined(readmeRows())) << "README.md, The settings file";
}

TEST(SettingsKeysDocument, TheManualPagesRowsAreTheKeyTables) {
    struct Page {
        const char* path;
        const char* section;
        bool russian;
    };
    for (const Page& page : {Page{"linux/res/tovirel.1.in", ".SH SETTINGS", false},
                             Page{"linux/res/tovirel.ru.1.in", ".SH НАСТРОЙКИ", true}}) {
        const auto lines = linesOf(sourceFile(page.path));
        const auto section = blockFrom(lines, page.section, [](const std::string& l) { return l.starts_with(".SH"); });
        const auto firstRow = std::find(section.begin(), section.end(), ".TP");
        EXPECT_EQ(joined({firstRow, section.end()}), joined(manualRows(page.russian))) << page.path;
    }
}

// Every key as libFuzzer's dictionary gives it, "name=", and nothing else
// that ends in "=".
TEST(SettingsKeysDocument, TheFuzzersDictionaryHasEveryKey) {
    std::string expected, found;
    for (const SettingsKeyDocument& key : settingsKeyDocuments()) expected += "\"" + std::string(key.name) + "=\"\n";
    for (const std::string& line : linesOf(sourceFile("fuzz/settings.dict"))) {
        if (line.ends_with("=\"")) found += line.substr(line.find('"')) + "\n";
    }
    EXPECT_EQ(found, expected) << "fuzz/settings.dict";
}

}  // namespace
}  // namespace tovirel
