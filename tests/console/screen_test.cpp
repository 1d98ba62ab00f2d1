/*
 * Drives a Screen of 25 rows by 80 columns one byte at a time and checks its cells, cursor and
 * scroll count. Rows and columns count from 1. Each test starts from a new Screen, so none depends
 * on another.
 */
#include "console/screen.h"

#include <gtest/gtest.h>

#include <string>

namespace {

void write(Screen& screen, const std::string& text) {
    for (char c : text)
        screen.put_char(static_cast<unsigned char>(c));
}

// On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is empty.
std::string trimmed_row(const Screen& screen, int row) {
    std::string text = screen.row_text(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

TEST(Screen, TextPastColumn80GoesOnAtColumn1OfTheNextRow) {
    Screen screen;
    write(screen, std::string(79, 'a') + "bc");
    EXPECT_EQ(screen.cell(1, 80).ch, 'b');
    EXPECT_EQ(screen.cell(2, 1).ch, 'c');
    EXPECT_EQ(screen.row(), 2);
    EXPECT_EQ(screen.col(), 2);
}

TEST(Screen, LineEndAfterAFullRowAddsNoBlankRow) {
    Screen screen;
    write(screen, std::string(80, 'x'));
    screen.new_line();
    write(screen, "next");
    // The line end straight after 80 characters is absorbed: "next" stands on row 2, not row 3.
    // The two line ends below then count in full, from row 2 to row 4.
    EXPECT_EQ(trimmed_row(screen, 2), "next");
    screen.new_line();
    screen.new_line();
    EXPECT_EQ(screen.row(), 4);
}

TEST(Screen, WritingPastRow25ScrollsUpOneRow) {
    Screen screen;
    for (int r = 1; r <= 25; ++r) {
        write(screen, "row" + std::to_string(r));
        // Row 25 gets no line end here, so the single scroll counted below comes from the new_line
        // after the loop.
        if (r < 25) screen.new_line();
    }
    screen.new_line();
    write(screen, "new");
    EXPECT_EQ(trimmed_row(screen, 1), "row2");
    EXPECT_EQ(trimmed_row(screen, 24), "row25");
    EXPECT_EQ(trimmed_row(screen, 25), "new");
    EXPECT_EQ(screen.scroll_count(), 1u);
}

TEST(Screen, ClearFillsWithTheCurrentBackgroundAndHomesTheCursor) {
    Screen screen;
    write(screen, "text");
    screen.set_colors(3, 1);
    screen.clear();
    EXPECT_EQ(screen.cell(25, 80), (Cell{' ', 3, 1}));
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.col(), 1);
}

TEST(Screen, LocateMovesTheCursorAndClampsToTheScreen) {
    Screen screen;
    screen.locate(10, 36);
    write(screen, "T");
    EXPECT_EQ(screen.cell(10, 36).ch, 'T');
    screen.locate(40, 0);
    EXPECT_EQ(screen.row(), 25);
    EXPECT_EQ(screen.col(), 1);
}

TEST(Screen, EraseBackCrossesARowBoundary) {
    Screen screen;
    // 80 characters fill row 1 and the last lands at row 2, column 1. The first erase blanks that
    // cell, the second steps back to row 1, column 80.
    write(screen, std::string(81, 'z'));
    screen.erase_back();
    screen.erase_back();
    EXPECT_EQ(screen.row(), 1);
    EXPECT_EQ(screen.col(), 80);
    EXPECT_EQ(screen.cell(1, 80).ch, ' ');
    EXPECT_EQ(screen.cell(2, 1).ch, ' ');
}

}  // namespace
