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

#include "support/terminal_check.h"
#include "support/typed_run.h"

namespace {

// Offenders named in full; the rest are only counted.
constexpr int NAMED = 5;

// Every erase and scroll sent on a background color in a whole run's bytes.
std::vector<std::string> colored_erases(std::string_view bytes) {
    std::string background = "49";
    return ::colored_erases(bytes, background);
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
    const std::vector<std::string> keys = whole_run_keys(true);
    const WholeRun run = run_whole(25, 80, term, keys, model_screens(keys));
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
