/*
 * Works out which part of the screen a small window shows and finds a blank row in it for the size
 * notice. The notice keeps the scroll count, clear count and view it was placed under, and comes
 * down when one of them differs at a later place().
 */
#include "console/screen_view.h"

#include <algorithm>

namespace {

// A row of the view without text, the nearest below the cursor, else above it; 0 if none.
int blank_row_near_cursor(const Screen& screen, const ScreenView& view) {
    const int cursor = screen.row() - view.top + 1;
    for (int r = cursor + 1; r <= view.rows; ++r) {
        if (screen.row_blank(view.top + r - 1)) return r;
    }
    for (int r = cursor - 1; r >= 1; --r) {
        if (screen.row_blank(view.top + r - 1)) return r;
    }
    return 0;
}

}  // namespace

ScreenView view_around_cursor(const Screen& screen, int rows, int cols) {
    ScreenView view;
    view.rows = std::clamp(rows, 0, SCREEN_ROWS);
    view.cols = std::clamp(cols, 0, SCREEN_COLS);
    // The cursor is on the view's last row unless the view would then start above the screen: with
    // 10 rows, cursor row 20 gives top 11, and cursor row 4 gives top 1.
    view.top = std::clamp(screen.row() - view.rows + 1, 1, SCREEN_ROWS - view.rows + 1);
    view.left = std::clamp(screen.col() - view.cols + 1, 1, SCREEN_COLS - view.cols + 1);
    return view;
}

std::string SizeNotice::text() {
    std::string text = " Window too small: ";
    text += std::to_string(SCREEN_COLS);
    text += 'x';
    text += std::to_string(SCREEN_ROWS);
    text += " needed ";
    return text;
}

int SizeNotice::place(const Screen& screen, const ScreenView& view) {
    if (shown_) {
        shown_ = scrolls_ == screen.scroll_count() && clears_ == screen.clear_count() &&
                 view_ == view && screen.row_blank(view.top + row_ - 1);
    }
    if (!shown_ && wanted_) {
        const int row = blank_row_near_cursor(screen, view);
        // With no blank row wanted_ stays set, so a later place() tries again.
        if (row == 0) return 0;
        shown_ = true;
        row_ = row;
        scrolls_ = screen.scroll_count();
        clears_ = screen.clear_count();
        view_ = view;
        // Used up by this showing; only another set_wanted(true) brings the notice back once it is
        // gone.
        wanted_ = false;
    }
    return shown_ ? row_ : 0;
}
