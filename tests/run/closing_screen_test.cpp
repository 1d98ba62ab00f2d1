/*
 * Draws the closing screen over a used one and compares every row, its colours and the final
 * cursor position.
 */
#include "run/closing_screen.h"

#include <gtest/gtest.h>

#include <string>

#include "run_fixture.h"

namespace {

TEST(ClosingScreen, TheThanksOnRows11To14InTheRunColours) {
    RunFixture f("");
    f.console.set_colors(3, 1);
    // Without this text a show_closing that failed to clear the screen could pass, since rows
    // other than 11, 13 and 14 must be blank.
    f.console.put_line("left over from the results");
    show_closing(f.console);
    const Screen& screen = f.console.screen();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string expected;
        if (r == 11) expected = "                         Dravenholt ";
        if (r == 13) expected = "                        Thank you for using TALIVORNEXA!!!!";
        if (r == 14) expected = "          Special thanks to:  Ostergrift ( Technical Consultant )";
        EXPECT_EQ(screen.row_text(r), full_row(expected)) << "row " << r;
        expect_colors(screen, r, 1, SCREEN_COLS, 3, 1);
    }
    EXPECT_EQ(screen.row(), 15);
    EXPECT_EQ(screen.col(), 1);
}

}  // namespace
