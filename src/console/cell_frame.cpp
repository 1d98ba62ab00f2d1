/*
 * Works out what a character-cell console window must be sent to match a screen, by comparing the
 * wanted cells with a copy of what it already shows. resize() marks that copy as stale; the next
 * update() then asks for a clear and sends the whole view. exit_row() and cell() read the copy, so
 * they describe the last update.
 */
#include "console/cell_frame.h"

#include <algorithm>
#include <string>

#include "console/cp437.h"

CellFrame::CellFrame(int window_rows, int window_cols, std::optional<std::uint16_t> own_attributes)
    : own_(own_attributes) {
    resize(window_rows, window_cols);
}

void CellFrame::resize(int window_rows, int window_cols) {
    rows_ = std::max(window_rows, 0);
    cols_ = std::max(window_cols, 0);
    fresh_ = true;
    notice_.set_wanted(rows_ < SCREEN_ROWS || cols_ < SCREEN_COLS);
}

ConsoleCell CellFrame::look(const Cell& cell) const {
    // Every code page 437 glyph lies in the Basic Multilingual Plane: one UTF-16 unit.
    const auto ch = static_cast<char16_t>(cp437::to_unicode(cell.ch));
    return ConsoleCell{ch, own_.value_or(pc_attributes(cell.fg, cell.bg))};
}

CellFrame::Update CellFrame::update(const Screen& screen) {
    Update update;
    const ScreenView view = view_around_cursor(screen, rows_, cols_);
    // A moved view shifts every cell; a fresh window shows nothing known.
    const bool all = fresh_ || view != view_;
    update.clear = fresh_;
    fresh_ = false;
    view_ = view;

    // Rows keep a stride of SCREEN_COLS even in a narrower view, and cells outside the view stay
    // default blanks.
    std::array<ConsoleCell, SCREEN_ROWS * SCREEN_COLS> want{};
    for (int r = 1; r <= view.rows; ++r) {
        for (int c = 1; c <= view.cols; ++c)
            want[index(r, c)] = look(screen.cell(view.top + r - 1, view.left + c - 1));
    }
    if (const int row = notice_.place(screen, view)) {
        const std::string text = SizeNotice::text();
        const auto notice =
            own_.value_or(pc_attributes(SizeNotice::FOREGROUND, SizeNotice::BACKGROUND));
        const int width = std::min(static_cast<int>(text.size()), view.cols);
        for (int c = 1; c <= width; ++c)
            want[index(row, c)] = ConsoleCell{static_cast<char16_t>(text[c - 1]), notice};
    }

    for (int r = 1; r <= view.rows; ++r) {
        const auto first = want.begin() + index(r, 1);
        const bool same = std::equal(first, first + view.cols, cells_.begin() + index(r, 1));
        if (all || !same) {
            if (update.first_row == 0) update.first_row = r;
            // The range has no gaps: if only rows 3 and 7 differ, rows 4 to 6 are sent too.
            update.last_row = r;
        }
    }
    cells_ = want;
    cursor_row_ = update.cursor_row = screen.row() - view.top + 1;
    cursor_col_ = update.cursor_col = screen.col() - view.left + 1;
    return update;
}

int CellFrame::exit_row() const {
    int last_text = 0;
    for (int r = 1; r <= view_.rows; ++r) {
        for (int c = 1; c <= view_.cols; ++c) {
            if (cell(r, c).ch != u' ') last_text = r;
        }
    }
    // With text down to row 10 and the cursor on row 12, column 5, this is max(11, 13) = 13; at
    // column 1 row 12 is itself free, giving 12.
    return std::max(last_text + 1, cursor_col_ > 1 ? cursor_row_ + 1 : cursor_row_);
}
