/*
 * Turns the program's screen into the character and attribute cells a text mode should hold, and
 * compares two such screens as a viewer would see them. vga_of builds the wanted side;
 * vga_difference counts the cells that look different and draws the rows concerned as text for a
 * failure message. Both sides must have the same number of rows before any cell is compared.
 */
#include "support/vga_text.h"

#include <algorithm>
#include <cstdio>

#include "console/cp437.h"

namespace {

// What the Linux console's erases leave: white on black.
constexpr VgaCell BLANK{' ', 0x07};

// Two hex digits a cell, 160 for the row, so column c starts at digit 2 * (c - 1). The buffer's
// third byte is for the terminating null.
std::string attributes(const VgaScreen& screen, int row) {
    std::string hex;
    for (int c = 1; c <= VgaScreen::COLS; ++c) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", screen.cell(row, c).attr);
        hex += digits;
    }
    return hex;
}

// Whether a cell shows as `want` does. A blank draws nothing in its foreground colour, so
// that counts only where the cursor stands, which is drawn in it.
bool shows_as(const VgaCell& want, const VgaCell& got, bool under_cursor) {
    const bool blank = want.ch == ' ' || want.ch == 0x00 || want.ch == 0xFF;
    // Masks out the foreground bits for a blank: spaces with 0x17 and 0x1F match, with 0x17 and
    // 0x27 they don't. The characters must still be equal, so a space and a 0x00 differ.
    const std::uint8_t seen = blank && !under_cursor ? 0xF0 : 0xFF;
    return want.ch == got.ch && (want.attr & seen) == (got.attr & seen);
}

std::string cursor_text(const VgaScreen& screen) {
    if (!screen.cursor_shown) return "hidden";
    return std::to_string(screen.cursor_row) + "," + std::to_string(screen.cursor_col);
}

}  // namespace

std::string VgaScreen::row_text(int row) const {
    std::string text;
    for (int c = 1; c <= COLS; ++c)
        text += static_cast<char>(cell(row, c).ch);
    return text;
}

VgaScreen vga_of(const Screen& screen, int rows, bool cursor_shown) {
    VgaScreen vga;
    vga.rows = rows;
    // Rows below the program's screen are never written again and keep BLANK.
    vga.cells.assign(static_cast<std::size_t>(rows * VgaScreen::COLS), BLANK);
    // A mode with fewer rows than the screen gets only the top ones, which keeps the writes inside
    // `cells`.
    for (int r = 1; r <= std::min(rows, SCREEN_ROWS); ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = screen.cell(r, c);
            // Background 1 and foreground 14 give 0x1E.
            vga.cell(r, c) = {cell.ch, static_cast<std::uint8_t>(cell.bg << 4 | cell.fg)};
        }
    }
    vga.cursor_shown = cursor_shown;
    vga.cursor_row = screen.row();
    vga.cursor_col = screen.col();
    return vga;
}

VgaDifference vga_difference(const VgaScreen& want, const VgaScreen& got) {
    VgaDifference difference;
    // cell() does no bounds check, so sizes are settled first; every wanted cell is then counted
    // as different.
    if (want.rows != got.rows) {
        difference.cells = want.rows * VgaScreen::COLS;
        difference.picture = "the console has " + std::to_string(got.rows) + " rows, not " +
                             std::to_string(want.rows) + "\n";
        return difference;
    }
    for (int r = 1; r <= want.rows; ++r) {
        bool chars_differ = false;
        bool attrs_differ = false;
        for (int c = 1; c <= VgaScreen::COLS; ++c) {
            const VgaCell& w = want.cell(r, c);
            const VgaCell& g = got.cell(r, c);
            const bool under_cursor =
                want.cursor_shown && want.cursor_row == r && want.cursor_col == c;
            if (shows_as(w, g, under_cursor)) continue;
            ++difference.cells;
            chars_differ = chars_differ || w.ch != g.ch;
            // Reached only for cells that look different, so an ignored foreground under a
            // matching blank doesn't bring in the attribute lines.
            attrs_differ = attrs_differ || w.attr != g.attr;
        }
        if (!chars_differ && !attrs_differ) continue;
        std::string number = std::to_string(r);
        if (r < 10) number.insert(0, 1, ' ');
        difference.picture += number + " want |" + cp437::to_utf8(want.row_text(r)) + "|\n";
        difference.picture += number + " got  |" + cp437::to_utf8(got.row_text(r)) + "|\n";
        if (attrs_differ) {
            difference.picture += "   want attributes " + attributes(want, r) + "\n";
            difference.picture += "   got  attributes " + attributes(got, r) + "\n";
        }
    }
    // Positions count only when both cursors show; two hidden cursors agree wherever they are.
    difference.cursor = want.cursor_shown != got.cursor_shown ||
                        (want.cursor_shown &&
                         (want.cursor_row != got.cursor_row || want.cursor_col != got.cursor_col));
    if (difference.cursor) {
        difference.picture +=
            "cursor: want " + cursor_text(want) + ", got " + cursor_text(got) + "\n";
    }
    return difference;
}
