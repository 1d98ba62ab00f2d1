#include "console/screen.h"

#include <algorithm>

void Screen::reset() {
    fg_ = START_FOREGROUND;
    bg_ = START_BACKGROUND;
    clear();
}

void Screen::clear() {
    if (observer_) observer_->before_clear(*this);
    cells_.fill(Cell{' ', fg_, bg_});
    ++clears_;
    row_ = 1;
    col_ = 1;
    wrapped_ = false;
}

void Screen::set_colors(int fg, int bg) {
    fg_ = static_cast<std::uint8_t>(fg & 15);
    bg_ = static_cast<std::uint8_t>(bg & 7);
}

void Screen::locate(int row, int col) {
    row_ = std::clamp(row, 1, SCREEN_ROWS);
    col_ = std::clamp(col, 1, SCREEN_COLS);
    wrapped_ = false;
}

void Screen::put_char(unsigned char ch) {
    cells_[index(row_, col_)] = Cell{ch, fg_, bg_};
    if (col_ < SCREEN_COLS) {
        ++col_;
        wrapped_ = false;
        return;
    }
    next_row();
    wrapped_ = true;
}

// A line end right after a character that filled column 80 only ends that row: the
// cursor is already at the start of the next one. The layouts count a full row as one
// row (an 8-letter name makes the greeting exactly 80 wide), so no blank row appears.
void Screen::new_line() {
    if (!wrapped_) next_row();
    wrapped_ = false;
}

void Screen::erase_back() {
    if (col_ > 1) {
        --col_;
    } else if (row_ > 1) {
        --row_;
        col_ = SCREEN_COLS;
    } else {
        return;
    }
    cells_[index(row_, col_)] = Cell{' ', fg_, bg_};
    wrapped_ = false;
}

std::string Screen::row_text(int row) const {
    std::string text(SCREEN_COLS, ' ');
    for (int c = 1; c <= SCREEN_COLS; ++c)
        text[c - 1] = static_cast<char>(cell(row, c).ch);
    return text;
}

bool Screen::row_blank(int row) const {
    for (int c = 1; c <= SCREEN_COLS; ++c) {
        if (cell(row, c).ch != ' ') return false;
    }
    return true;
}

void Screen::next_row() {
    col_ = 1;
    if (row_ < SCREEN_ROWS) {
        ++row_;
    } else {
        scroll_up();
    }
}

void Screen::scroll_up() {
    if (observer_) observer_->before_scroll(*this);
    std::copy(cells_.begin() + SCREEN_COLS, cells_.end(), cells_.begin());
    std::fill(cells_.end() - SCREEN_COLS, cells_.end(), Cell{' ', fg_, bg_});
    ++scrolls_;
}
