#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The title's colours 1 to 7 as the terminal's ANSI indexes: blue, green, cyan, red,
// magenta, brown (yellow) and white.
const std::vector<int> TITLE_COLORS{4, 2, 6, 1, 5, 3, 7};

// The colour of the title's first letter, or none while the title is not on the screen.
std::optional<int> title_color(const TmuxSession& pane) {
    const auto cells = pane.cells();
    if (cells.size() < 10 || cells[9].size() < 36 || cells[9][35].ch != U'T') return std::nullopt;
    return cells[9][35].fg;
}

// One whole run typed into a real terminal, from the title to the closing screen, in a
// temporary folder with no printer spooler on PATH.
TEST(RunInTerminal, TitleResultsAndClosingAsAPersonSeesThem) {
    const TemporaryFolder folder;
    const std::string dir = folder.path.string();
    // The shell reports the status: a pane whose command has ended is not always seen as
    // dead at once.
    TmuxSession pane("cd '" + dir + "' && env PATH='" + dir + "/none' '" + TALIVORNEXA_BINARY +
                     "'; echo \"status=$?.\"");

    // The title steps through its colours in order while the box stays put.
    ASSERT_TRUE(pane.wait_for("CREATED BY: KESTRAVOLINDE")) << pane.text();
    EXPECT_EQ(text_row(pane.text(), 10),
              "                    ║              TALIVORNEXA              ║");
    std::vector<int> seen;
    const bool named = pane.wait_until([&](const std::string& text) {
        const std::optional<int> color = title_color(pane);
        if (color && (seen.empty() || seen.back() != *color)) seen.push_back(*color);
        return text.starts_with("Hello, what is your name?");
    });
    ASSERT_TRUE(named) << pane.text();
    EXPECT_GE(seen.size(), 3u);
    std::vector<int>::const_iterator at = TITLE_COLORS.begin();
    for (int color : seen) {
        at = std::find(at, TITLE_COLORS.end(), color);
        ASSERT_NE(at, TITLE_COLORS.end()) << "colour " << color << " out of order";
    }
    EXPECT_EQ(seen.back(), 7);

    pane.type("Alex");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("1. I have a regular physical checkup")) << pane.text();
    for (int i = 1; i <= 100; ++i) {
        pane.type(i % 10 == 0 ? "10" : "5");
        pane.press("Enter");
    }
    ASSERT_TRUE(pane.wait_for("Would you like a hard copy")) << pane.text();
    const std::string results = pane.text();
    EXPECT_EQ(text_row(results, 1), RESULTS_HEADER + "Alex");
    EXPECT_EQ(text_row(results, 7), trimmed(score_row(0, 50)));
    EXPECT_EQ(text_row(results, 12), trimmed(score_row(5, 50)));
    EXPECT_EQ(text_row(results, 23), "Would you like a hard copy of the results (Y/N)?");

    pane.type("n");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("status=")) << pane.text();
    EXPECT_NE(pane.text().find("status=0."), std::string::npos) << pane.text();
    const std::string closing = pane.text();
    // The pane has moved up a few rows for what follows the program; the closing
    // screen's rows keep their places relative to each other, with nothing above them.
    int closing_row = 1;
    while (closing_row < 25 && text_row(closing, closing_row).empty())
        ++closing_row;
    EXPECT_EQ(text_row(closing, closing_row), "                         Dravenholt");
    EXPECT_EQ(text_row(closing, closing_row + 1), "");
    EXPECT_EQ(text_row(closing, closing_row + 2),
              "                        Thank you for using TALIVORNEXA!!!!");
    EXPECT_EQ(text_row(closing, closing_row + 3),
              "          Special thanks to:  Ostergrift ( Technical Consultant )");
}

}  // namespace
