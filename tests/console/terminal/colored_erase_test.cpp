// On a terminal whose terminfo entry has no bce, an erase or a scroll leaves cells in the
// terminal's default background whatever the current one is: a whole run typed into the
// built program must then send none while a background colour is set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "support/typed_run.h"

namespace {

// Offenders named in full; the rest are only counted.
constexpr int NAMED = 5;

struct Csi {
    std::string_view params;
    char final = 0;
};

// Whether the SGR parameters leave a background colour set, from `colored` before them.
bool background_after(std::string_view params, bool colored) {
    std::vector<int> codes;
    std::istringstream in{std::string(params)};
    for (std::string code; std::getline(in, code, ';');)
        codes.push_back(code.empty() ? 0 : std::atoi(code.c_str()));
    if (codes.empty()) codes.push_back(0);
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0 || code == 49) colored = false;
        if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107) || code == 48) {
            colored = true;
        }
        // The colour's own numbers follow 38 and 48: 5;N or 2;R;G;B.
        if ((code == 38 || code == 48) && i + 1 < codes.size()) i += codes[i + 1] == 5 ? 2 : 4;
    }
    return colored;
}

// Every erase (ECH, EL, ED) and scroll (SU, SD) sent while a background colour was set,
// with its offset.
std::vector<std::string> colored_erases(std::string_view bytes) {
    std::vector<std::string> found;
    bool colored = false;
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        if (bytes[i] != '\x1b' || bytes[i + 1] != '[') continue;
        std::size_t end = i + 2;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
            ++end;
        if (end >= bytes.size()) break;
        const Csi csi{bytes.substr(i + 2, end - i - 2), bytes[end]};
        if (csi.final == 'm') {
            colored = background_after(csi.params, colored);
        } else if (colored && std::string_view("XKJST").find(csi.final) != std::string_view::npos) {
            found.push_back("ESC [" + std::string(csi.params) + csi.final + " at byte " +
                            std::to_string(i));
        }
        i = end;
    }
    return found;
}

TEST(ColoredErases, FoundWhereverABackgroundIsSet) {
    const struct {
        std::string_view bytes;
        std::size_t found;
    } cases[] = {
        {"\x1b[44m\x1b[5X\x1b[K\x1b[J\x1b[2S\x1b[T", 5},
        {"\x1b[44m\x1b[49m\x1b[5X\x1b[0;44mA\x1b[m\x1b[K", 0},
        {"\x1b[36;44m\x1b[2J", 1},
        {"\x1b[0;104m\x1b[?25l\x1b[X", 1},
        {"\x1b[48;5;4m\x1b[K\x1b[38;5;49m\x1b[K", 2},
        {"\x1b[44;0m\x1b[J\x1b[1;25r\x1b[H", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(colored_erases(c.bytes).size(), c.found) << testing::PrintToString(c.bytes);
    }
}

// How many of each: "ECH 3, ED 1".
std::string by_kind(const std::vector<std::string>& found) {
    const struct {
        char final;
        const char* name;
    } kinds[] = {{'X', "ECH"}, {'K', "EL"}, {'J', "ED"}, {'S', "SU"}, {'T', "SD"}};
    std::string text;
    for (const auto& kind : kinds) {
        const auto count = std::count_if(found.begin(), found.end(), [&](const std::string& f) {
            return f[f.find(" at ") - 1] == kind.final;
        });
        if (count == 0) continue;
        if (!text.empty()) text += ", ";
        text += std::string(kind.name) + " " + std::to_string(count);
    }
    return text;
}

bool has_terminfo(const std::string& term) {
    for (const char* dir : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        if (std::filesystem::exists(std::filesystem::path(dir) / term.substr(0, 1) / term)) {
            return true;
        }
    }
    return false;
}

class WithoutBce : public testing::TestWithParam<std::string> {};

TEST_P(WithoutBce, AWholeRunMakesNoColoredBlankByEraseOrScroll) {
    const std::string& term = GetParam();
    ASSERT_TRUE(has_terminfo(term))
        << "no terminfo entry for " << term << " (make test installs it)";
    const std::vector<std::string>& replies = whole_run_replies();
    const WholeRun run = run_whole(25, 80, term, replies, model_screens(replies));
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const std::vector<std::string> found = colored_erases(run.output);
    std::ostringstream named;
    for (std::size_t i = 0; i < found.size() && i < NAMED; ++i)
        named << "\n  " << found[i];
    EXPECT_EQ(found.size(), 0u) << "erases and scrolls on a background colour (" << by_kind(found)
                                << "), of " << run.output.size()
                                << " bytes; the first:" << named.str();
}

std::string term_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param;
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Terms, WithoutBce,
                         testing::Values("xterm-kitty", "screen", "screen-256color",
                                         "tmux-256color"),
                         term_name);

}  // namespace
