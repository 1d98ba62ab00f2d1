/*
 * Draws the screen in a console window through two helpers: CellFrame works out which rows
 * changed, and ConsoleSession writes them. show and pause look for a noted control event before
 * they draw and throw Interrupted if there is one; finish draws without looking and then gives the
 * console back.
 */
#include "console/windows/console_display.h"

#include <optional>
#include <vector>

#include "console/keyboard.h"

namespace {

CellFrame frame_for(const ConsoleSession& session, bool color) {
    const COORD size = session.window_size();
    const std::optional<std::uint16_t> own =
        color ? std::nullopt : std::optional<std::uint16_t>(session.own_attributes());
    return CellFrame(size.Y, size.X, own);
}

}  // namespace

// session_ is declared before frame_ and so is set first, which frame_for needs: it asks the
// session for its window size and colours.
ConsoleDisplay::ConsoleDisplay(std::unique_ptr<ConsoleSession> session, bool color)
    : session_(std::move(session)), frame_(frame_for(*session_, color)) {}

ConsoleDisplay::~ConsoleDisplay() {
    if (!finished_) session_->release();
}

void ConsoleDisplay::show(const Screen& screen) {
    answer_events();
    draw(screen, true);
}

// Windows' line input has no redraw key, so nothing typed meanwhile is looked at.
void ConsoleDisplay::pause(const Screen& screen, std::chrono::milliseconds duration,
                           const std::function<bool()>& /*redraw_typed*/) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        answer_events();
        draw(screen, false);
        // Rounded up, so that 0.4 ms left waits 1 ms; rounded down it would be 0 and the pause
        // would end early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return;
        session_->wait(left);
    }
}

void ConsoleDisplay::finish(const Screen& screen) {
    if (finished_) return;
    finished_ = true;
    draw(screen, true);
    session_->release();
}

void ConsoleDisplay::answer_events() {
    if (const int signal = session_->ending()) throw Interrupted{signal};
}

void ConsoleDisplay::draw(const Screen& screen, bool cursor_shown) {
    const COORD size = session_->window_size();
    if (size.Y != frame_.window_rows() || size.X != frame_.window_cols()) {
        frame_.resize(size.Y, size.X);
    }
    const CellFrame::Update update = frame_.update(screen);
    // Hidden before the cells change, so that it never stands over a frame it should not.
    if (!cursor_shown) session_->show_cursor(false);
    // This moves the origin to the window's present corner, so it comes before the rows and the
    // cursor, which are placed relative to it.
    if (update.clear) session_->start_over();
    const ScreenView& view = frame_.view();
    // A first_row of 0 means no row to write. Rows 3 to 5 of an 80-column view make 240 cells, row
    // after row, as write_rows expects them.
    if (update.first_row > 0 && view.cols > 0) {
        std::vector<CHAR_INFO> cells;
        cells.reserve(
            static_cast<std::size_t>((update.last_row - update.first_row + 1) * view.cols));
        for (int r = update.first_row; r <= update.last_row; ++r) {
            for (int c = 1; c <= view.cols; ++c) {
                const ConsoleCell& cell = frame_.cell(r, c);
                CHAR_INFO info{};
                info.Char.UnicodeChar = static_cast<WCHAR>(cell.ch);
                info.Attributes = cell.attributes;
                cells.push_back(info);
            }
        }
        session_->write_rows(update.first_row, view.cols, cells);
    }
    if (view.rows > 0 && view.cols > 0) {
        session_->set_cursor(update.cursor_row, update.cursor_col, cursor_shown);
    }
    session_->set_exit_row(frame_.exit_row());
}
