/*
 * Checks the two steps used to compare a console with the program's screen: vga_of turns a Screen
 * into VGA cells and a cursor, and vga_difference counts the cells that look different. The tests
 * change one thing at a time in a copy, so each result can be traced to that change.
 */
#include "support/vga_text.h"

#include <gtest/gtest.h>

namespace {

// A cell at 2,5 as the program's screen has it against what the console shows there.
struct CellCase {
    const char* what;
    VgaCell want;
    VgaCell got;
    bool cursor_on_it;
    int differing;
};

TEST(VgaText, CountsWhatTheScreenShows) {
    // In an attribute byte the low four bits are the foreground, the next three the background and
    // the top bit blinking. Thus 0x1E and 0x17 differ only in foreground, and 0x9E is 0x1E with
    // blinking.
    const CellCase cases[] = {
        {"the same", {'A', 0x1E}, {'A', 0x1E}, false, 0},
        {"another character", {'A', 0x1E}, {'B', 0x1E}, false, 1},
        {"another foreground", {'A', 0x1E}, {'A', 0x17}, false, 1},
        {"another background", {'A', 0x1E}, {'A', 0x2E}, false, 1},
        {"blinking", {'A', 0x1E}, {'A', 0x9E}, false, 1},
        {"a blank's foreground, unseen", {' ', 0x13}, {' ', 0x17}, false, 0},
        {"a blank's foreground, under the cursor", {' ', 0x13}, {' ', 0x17}, true, 1},
        {"a blank's background", {' ', 0x13}, {' ', 0x03}, false, 1},
    };
    for (const CellCase& c : cases) {
        Screen screen;
        // Parks the cursor on the tested cell or one row below it, because a blank's foreground
        // counts only under the cursor.
        screen.locate(c.cursor_on_it ? 2 : 3, 5);
        VgaScreen want = vga_of(screen, 25, true);
        VgaScreen got = want;
        want.cell(2, 5) = c.want;
        got.cell(2, 5) = c.got;
        const VgaDifference difference = vga_difference(want, got);
        EXPECT_EQ(difference.cells, c.differing) << c.what;
        EXPECT_EQ(difference.picture.empty(), c.differing == 0) << c.what;
    }
}

TEST(VgaText, ProgramScreenInTheTopRowsAndBlanksBelow) {
    Screen screen;
    screen.set_colors(14, 1);
    screen.clear();
    screen.put_char('X');
    const VgaScreen vga = vga_of(screen, 50, true);
    EXPECT_EQ(vga.cell(1, 1), (VgaCell{'X', 0x1E}));
    EXPECT_EQ(vga.cell(25, 80), (VgaCell{' ', 0x1E}));
    // Row 26 lies below the program's 25 rows, so it gets a blank in light grey on black instead
    // of the program's colours.
    EXPECT_EQ(vga.cell(26, 1), (VgaCell{' ', 0x07}));
    EXPECT_EQ(vga.cursor_row, 1);
    EXPECT_EQ(vga.cursor_col, 2);
}

TEST(VgaText, CursorDiffersInPlaceOrVisibility) {
    Screen screen;
    const VgaScreen want = vga_of(screen, 25, true);
    VgaScreen moved = want;
    moved.cursor_col = 2;
    VgaScreen hidden = want;
    hidden.cursor_shown = false;
    EXPECT_TRUE(vga_difference(want, moved).cursor);
    EXPECT_TRUE(vga_difference(want, hidden).cursor);
    // Where a hidden cursor stands is not seen.
    VgaScreen hidden_elsewhere = hidden;
    hidden_elsewhere.cursor_row = 9;
    EXPECT_TRUE(vga_difference(hidden, hidden_elsewhere).none());
}

}  // namespace
