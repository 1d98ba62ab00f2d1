/*
 * Checks how a CellFrame turns a Screen into the cells of a console window: code page 437 bytes
 * become UTF-16 characters, and colours become attribute bytes. Each test draws on a Screen, calls
 * update, then reads the returned row range and cursor and the frame's own cells. The frame
 * remembers what it last showed, so the order of updates and resizes matters: an expectation holds
 * relative to the update before it.
 */
#include "console/cell_frame.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "console/screen.h"

namespace {

// The view row as text, its characters as they are (all ASCII here).
std::string row_text(const CellFrame& frame, int row) {
    std::string text;
    for (int c = 1; c <= frame.view().cols; ++c)
        text += static_cast<char>(frame.cell(row, c).ch);
    return text;
}

void write(Screen& screen, const std::string& text) {
    // The cast keeps box characters, bytes from 0x80 up, from going negative where char is signed.
    for (const char c : text)
        screen.put_char(static_cast<unsigned char>(c));
}

TEST(CellFrame, DrawsEveryCellInThePcAttributesAndThenOnlyTheRowsThatChange) {
    Screen screen;
    // Colour 14 on 1 packs into 1 * 16 + 14 = 0x1E. It is set before the clear so that the blanks
    // carry it too.
    screen.set_colors(14, 1);
    screen.clear();
    screen.locate(3, 1);
    write(screen, "\xC9\xCD\x01");  // box corner, double line, smiling face
    CellFrame frame(25, 80, std::nullopt);

    const CellFrame::Update first = frame.update(screen);
    EXPECT_TRUE(first.clear);
    EXPECT_EQ(first.first_row, 1);
    EXPECT_EQ(first.last_row, 25);
    EXPECT_EQ(frame.cell(3, 1), (ConsoleCell{u'\u2554', 0x1E}));
    EXPECT_EQ(frame.cell(3, 2), (ConsoleCell{u'\u2550', 0x1E}));
    EXPECT_EQ(frame.cell(3, 3), (ConsoleCell{u'\u263A', 0x1E}));
    EXPECT_EQ(frame.cell(25, 80), (ConsoleCell{u' ', 0x1E})) << "the blank of a clear";
    EXPECT_EQ(first.cursor_row, 3);
    EXPECT_EQ(first.cursor_col, 4);

    // Rows count from 1, so a first row of 0 means there is nothing to draw.
    EXPECT_EQ(frame.update(screen).first_row, 0) << "nothing changed";

    screen.locate(7, 5);
    write(screen, "x");
    const CellFrame::Update typed = frame.update(screen);
    EXPECT_FALSE(typed.clear);
    EXPECT_EQ(typed.first_row, 7);
    EXPECT_EQ(typed.last_row, 7);

    screen.locate(25, 1);
    screen.new_line();  // a scroll: rows 3 and 7 move up to 2 and 6
    const CellFrame::Update scrolled = frame.update(screen);
    // The update is one span from the first changed row to the last: 2 and 3 differ by the box
    // characters, 6 and 7 by the x, and the unchanged 4 and 5 lie between.
    EXPECT_EQ(scrolled.first_row, 2);
    EXPECT_EQ(scrolled.last_row, 7) << "the blank rows below look the same as before";

    frame.resize(25, 80);
    const CellFrame::Update again = frame.update(screen);
    EXPECT_TRUE(again.clear) << "after a resize the window may show anything";
    EXPECT_EQ(again.first_row, 1);
    EXPECT_EQ(again.last_row, 25);
}

TEST(CellFrame, WithoutColourEveryCellTakesTheWindowsOwnAttributes) {
    Screen screen;
    // These colours would give 0x4C; the attribute byte handed to the frame replaces them for text
    // and blanks alike.
    screen.set_colors(12, 4);
    write(screen, "red");
    CellFrame frame(25, 80, std::uint16_t{0x2F});
    frame.update(screen);
    EXPECT_EQ(frame.cell(1, 1), (ConsoleCell{u'r', 0x2F}));
    EXPECT_EQ(frame.cell(20, 40), (ConsoleCell{u' ', 0x2F}));
}

TEST(CellFrame, ALargerWindowShowsTheWholeScreenAtItsTopLeft) {
    Screen screen;
    screen.locate(25, 80);
    CellFrame frame(40, 132, std::nullopt);
    const CellFrame::Update update = frame.update(screen);
    EXPECT_EQ(frame.view(), (ScreenView{1, 1, 25, 80}));
    EXPECT_EQ(update.last_row, 25);
    EXPECT_EQ(update.cursor_row, 25);
    EXPECT_EQ(update.cursor_col, 80);
}

TEST(CellFrame, ASmallerWindowShowsTheCursorsPartAndTheSizeNoticeOnce) {
    Screen screen;
    for (int r = 1; r <= 10; ++r) {
        screen.locate(r, 1);
        write(screen, "row " + std::to_string(r));
    }
    screen.locate(12, 75);
    CellFrame frame(20, 70, std::nullopt);
    const CellFrame::Update update = frame.update(screen);
    // Column 75 in a window 70 wide makes the view start at 75 - 70 + 1 = 6, which puts the cursor
    // at column 70. Row 12 fits within 20 rows, so the rows still start at 1.
    EXPECT_EQ(frame.view(), (ScreenView{1, 6, 20, 70}));
    EXPECT_EQ(update.cursor_row, 12);
    EXPECT_EQ(update.cursor_col, 70);

    const std::string notice = SizeNotice::text();
    EXPECT_EQ(row_text(frame, 13).substr(0, notice.size()), notice) << "the blank row below";
    EXPECT_EQ(frame.cell(13, 1).attributes, 0x70);
    EXPECT_EQ(row_text(frame, 1).substr(0, 5), "     ") << "the view starts at column 6";

    screen.locate(13, 10);
    write(screen, "text");
    frame.update(screen);
    EXPECT_EQ(row_text(frame, 13).find("Window"), std::string::npos) << "gone for good";
    screen.locate(12, 75);
    frame.update(screen);
    // Row 13 now holds text, so row 14 is the blank row below the cursor where the notice would
    // stand if it came back.
    EXPECT_EQ(row_text(frame, 14).find("Window"), std::string::npos);

    frame.resize(20, 70);
    frame.update(screen);
    EXPECT_EQ(row_text(frame, 14).substr(0, notice.size()), notice) << "made small again";
}

TEST(CellFrame, TheExitRowIsBelowTheLastTextOrTheCursor) {
    CellFrame frame(25, 80, std::nullopt);
    Screen screen;
    screen.locate(5, 1);
    write(screen, "text");
    screen.locate(2, 1);
    frame.update(screen);
    // The text on row 5 lies below the cursor on row 2, so the exit row is 5 + 1. The answer comes
    // from the last update, which is why each change to the screen is followed by one.
    EXPECT_EQ(frame.exit_row(), 6);

    screen.locate(9, 3);
    frame.update(screen);
    EXPECT_EQ(frame.exit_row(), 10) << "the cursor after text on its row";
    screen.locate(9, 1);
    frame.update(screen);
    EXPECT_EQ(frame.exit_row(), 9) << "the cursor at the start of a row";

    screen.locate(25, 1);
    write(screen, "last");
    frame.update(screen);
    EXPECT_EQ(frame.exit_row(), 26) << "past the window: it must scroll first";
}

}  // namespace
