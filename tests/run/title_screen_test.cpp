/*
 * Checks the title screen in two ways: the final picture, row by row, and the frames a viewer sees
 * on the way there. Both tests run show_title on the console of a fixture. The first reads the
 * screen left behind, the second the screen copy and duration kept with each pause of the
 * fixture's display.
 */
#include "run/title_screen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "run_fixture.h"

namespace {

using namespace std::chrono_literals;

// The frame in code page 437: corners, double bars and double sides.
const std::string INDENT(20, ' ');
const std::string SIDE = INDENT + "\xBA" + std::string(39, ' ') + "\xBA";
const std::string BOX[6] = {
    INDENT + "\xC9" + std::string(39, '\xCD') + "\xBB",
    SIDE,
    SIDE,
    INDENT + "\xBA       CREATED BY: KESTRAVOLINDE       \xBA",
    INDENT + "\xBA            (A.K.A. Quorvex)           \xBA",
    INDENT + "\xC8" + std::string(39, '\xCD') + "\xBC",
};
// 14 blanks, 11 letters and 14 blanks fill the 39 columns between the bars. With the left bar in
// column 21, the title covers columns 36 to 46, the range the colour test looks at.
const std::string TITLE_ROW =
    INDENT + "\xBA" + std::string(14, ' ') + "TALIVORNEXA" + std::string(14, ' ') + "\xBA";

TEST(TitleScreen, TheBoxOnRows9To14WithTheTitleInside) {
    RunFixture f("");
    f.console.set_colors(3, 1);  // the setup must bring back the starting colours
    show_title(f.console);
    const Screen& screen = f.console.screen();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string expected;
        if (r == 10) {
            expected = TITLE_ROW;
        } else if (r >= 9 && r <= 14) {
            expected = BOX[r - 9];
        }
        EXPECT_EQ(screen.row_text(r), full_row(expected)) << "row " << r;
        expect_colors(screen, r, 1, SCREEN_COLS, 7, 0);
    }
    EXPECT_EQ(screen.fg(), 7);
    EXPECT_EQ(screen.bg(), 0);
}

TEST(TitleScreen, TheTitleStepsThroughColours1To7TwentyWritesEach) {
    RunFixture f("");
    show_title(f.console);
    const auto& pauses = f.display.pauses;
    ASSERT_EQ(pauses.size(), 141u);
    std::chrono::milliseconds cycle{0};
    for (std::size_t i = 0; i < 140; ++i) {
        SCOPED_TRACE(i);
        const Screen& seen = pauses[i].screen;
        EXPECT_EQ(seen.row_text(10), full_row(TITLE_ROW));
        // The division is whole, so pauses 0 to 19 want colour 1 and pauses 120 to 139 colour 7;
        // pause 140 is the closing hold.
        expect_colors(seen, 10, 36, 46, static_cast<int>(1 + i / 20), 0);
        expect_colors(seen, 10, 21, 35, 7, 0);
        EXPECT_GT(pauses[i].duration, 0ms);
        cycle += pauses[i].duration;
    }
    // About two seconds for the cycle, then about one more with the last colour.
    EXPECT_GE(cycle, 1500ms);
    EXPECT_LE(cycle, 2500ms);
    EXPECT_GE(pauses[140].duration, 700ms);
    EXPECT_LE(pauses[140].duration, 1300ms);
}

}  // namespace
