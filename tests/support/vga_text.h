#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/screen.h"

// The PC's text mode as its video memory holds it: 80 columns, each cell a code page 437
// byte and an attribute byte (background in bits 4-6, foreground in bits 0-3, bit 7
// blink), and the hardware cursor.
struct VgaCell {
    unsigned char ch = ' ';
    std::uint8_t attr = 0x07;
    bool operator==(const VgaCell&) const = default;
};

struct VgaScreen {
    static constexpr int COLS = 80;
    int rows = 0;
    std::vector<VgaCell> cells;
    // Counted from 1; meaningful only while the cursor shows.
    int cursor_row = 0;
    int cursor_col = 0;
    bool cursor_shown = false;

    bool operator==(const VgaScreen&) const = default;
    const VgaCell& cell(int row, int col) const { return cells[(row - 1) * COLS + (col - 1)]; }
    VgaCell& cell(int row, int col) { return cells[(row - 1) * COLS + (col - 1)]; }
    // The row's 80 characters, code page 437.
    std::string row_text(int row) const;
};

// What a text mode of `rows` rows must show while the program's screen is up: the screen
// in its top 25 rows, each cell in its own colours, and blanks in the console's own white
// on black below; the cursor where the screen has it.
VgaScreen vga_of(const Screen& screen, int rows, bool cursor_shown);

// The cells and the cursor in which two screens of the same size differ as they show: the
// character, the background and blink bits, and the foreground of every cell but a blank
// away from the cursor. The picture has each row that differs, as wanted and as got, with
// its attributes where they differ.
struct VgaDifference {
    int cells = 0;
    bool cursor = false;
    std::string picture;
    bool none() const { return cells == 0 && !cursor; }
};
VgaDifference vga_difference(const VgaScreen& want, const VgaScreen& got);
