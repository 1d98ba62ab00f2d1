#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/screen.h"
#include "console/screen_view.h"

// One cell of a console that keeps a character and an attribute per cell, as the Windows
// console does: the attribute bits are the PC's own (blue 1, green 2, red 4, bright 8;
// the background in the high nibble).
struct ConsoleCell {
    char16_t ch = u' ';
    std::uint16_t attributes = 0x07;
    bool operator==(const ConsoleCell&) const = default;
};

constexpr std::uint16_t pc_attributes(int fg, int bg) {
    return static_cast<std::uint16_t>((fg & 15) | (bg & 15) << 4);
}

// The cells a console window must show for the screen, in its top-left corner (or the view
// around the cursor and the size notice when the window is smaller), kept against a copy
// of what the window shows so that only the rows that changed are written.
class CellFrame {
  public:
    // `own_attributes`: every cell in the window's own colours instead of the screen's.
    CellFrame(int window_rows, int window_cols, std::optional<std::uint16_t> own_attributes);

    // The window's size now; until the next update it may show anything.
    void resize(int window_rows, int window_cols);
    int window_rows() const { return rows_; }
    int window_cols() const { return cols_; }

    struct Update {
        // Blank the whole window in its own colours first.
        bool clear = false;
        // The view rows to write, from first_row to last_row; none when first_row is 0.
        int first_row = 0;
        int last_row = 0;
        // Where the cursor goes, in window rows and columns counted from 1.
        int cursor_row = 1;
        int cursor_col = 1;
    };
    // Brings the frame up to `screen` and says what the window must be sent.
    Update update(const Screen& screen);

    const ScreenView& view() const { return view_; }
    // A cell of the view, counted from 1, as the last update left it.
    const ConsoleCell& cell(int row, int col) const { return cells_[index(row, col)]; }
    // The window row where the cursor goes when the program ends: the one below the last
    // row holding text, or below the cursor if that is lower. One past the window's last
    // row means the window must scroll up first.
    int exit_row() const;

  private:
    static int index(int row, int col) { return (row - 1) * SCREEN_COLS + (col - 1); }
    ConsoleCell look(const Cell& cell) const;

    int rows_;
    int cols_;
    std::optional<std::uint16_t> own_;
    bool fresh_ = true;
    SizeNotice notice_;
    ScreenView view_;
    std::array<ConsoleCell, SCREEN_ROWS * SCREEN_COLS> cells_{};
    int cursor_row_ = 1;
    int cursor_col_ = 1;
};
