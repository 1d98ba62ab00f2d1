#pragma once

#include <string_view>
#include <vector>

#include "support/vterm_terminal.h"

// Everything a terminal shows at one moment: each cell and the cursor. Rows and columns
// count from 1; colours are ANSI indexes 0-15 or VtermTerminal::DEFAULT_COLOR.
struct TerminalShot {
    using Cell = VtermTerminal::Cell;

    TerminalShot(int rows, int cols)
        : rows(rows), cols(cols), cells(static_cast<std::size_t>(rows * cols)) {}

    Cell& cell(int row, int col) {
        return cells[static_cast<std::size_t>((row - 1) * cols + col - 1)];
    }
    const Cell& cell(int row, int col) const {
        return cells[static_cast<std::size_t>((row - 1) * cols + col - 1)];
    }

    int rows;
    int cols;
    int cursor_row = 1;
    int cursor_col = 1;
    bool cursor_hidden = false;
    std::vector<Cell> cells;
};

inline TerminalShot shot_of(const VtermTerminal& terminal) {
    TerminalShot shot(terminal.rows(), terminal.cols());
    for (int r = 1; r <= shot.rows; ++r) {
        for (int c = 1; c <= shot.cols; ++c)
            shot.cell(r, c) = terminal.cell(r, c);
    }
    shot.cursor_row = terminal.cursor_row();
    shot.cursor_col = terminal.cursor_col();
    shot.cursor_hidden = !terminal.cursor_visible();
    return shot;
}

// What libvterm shows of `bytes` once those up to each offset are in.
inline std::vector<TerminalShot> libvterm_replay(std::string_view bytes, int rows, int cols,
                                                 const std::vector<std::size_t>& offsets) {
    VtermTerminal terminal(rows, cols);
    std::vector<TerminalShot> shots;
    std::size_t fed = 0;
    for (std::size_t offset : offsets) {
        terminal.feed(bytes.substr(fed, offset - fed));
        fed = offset;
        shots.push_back(shot_of(terminal));
    }
    return shots;
}
