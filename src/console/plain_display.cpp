/*
 * Turns a screen that changes in place into text that only moves forward. A position marks how far
 * the screen has been written, the hooks advance it through write_up_to, and the text gathers in a
 * buffer until flush hands it to the sink. Cells are read at the moment of writing, so a scroll or
 * a clear must be announced before it happens.
 */
#include "console/plain_display.h"

#include <utility>

#include "console/cp437.h"

void PlainDisplay::show(const Screen& screen) {
    if (std::exchange(reply_resumed_, false)) return;
    write_up_to(screen, screen.row(), screen.col());
}

void PlainDisplay::before_resumed_reply(const Screen& screen) {
    write_up_to(screen, screen.row(), screen.col());
    reply_resumed_ = true;
}

void PlainDisplay::after_input(const Screen& screen, bool echoed_by_terminal) {
    // The terminal has already shown the reply and its line end.
    if (echoed_by_terminal) {
        row_ = screen.row();
        col_ = screen.col();
    }
}

void PlainDisplay::before_scroll(const Screen& screen) {
    // The top row is written only if the position is still on it; then the position moves up with
    // the text, row 5 becoming row 4.
    if (row_ == 1) write_up_to(screen, 2, 1);
    --row_;
}

void PlainDisplay::before_clear(const Screen& screen) {
    write_rest(screen);
    row_ = 1;
    col_ = 1;
}

void PlainDisplay::finish(const Screen& screen) {
    write_rest(screen);
    flush();
}

void PlainDisplay::write_rest(const Screen& screen) {
    int last = SCREEN_ROWS;
    while (last > 0 && screen.row_blank(last))
        --last;
    // A row written in part still needs its line end, even if the screen shows it blank by now.
    if (col_ > 1 && last < row_) last = row_;
    write_up_to(screen, last + 1, 1);
}

void PlainDisplay::write_up_to(const Screen& screen, int row, int col) {
    while (row_ < row && row_ <= SCREEN_ROWS) {
        int end = SCREEN_COLS;
        while (end >= col_ && screen.cell(row_, end).ch == ' ')
            --end;
        for (int c = col_; c <= end; ++c)
            charset_.append_or_substitute(out_, cp437::to_unicode(screen.cell(row_, c).ch));
        out_ += '\n';
        ++row_;
        col_ = 1;
    }
    // The position is already past the target, so nothing goes out twice.
    if (row_ != row) return;
    for (; col_ < col; ++col_)
        charset_.append_or_substitute(out_, cp437::to_unicode(screen.cell(row_, col_).ch));
}

void PlainDisplay::flush() {
    if (out_.empty()) return;
    sink_.write(out_);
    out_.clear();
}
