/*
 * Takes over a console's input mode, cursor and window contents, and gives the console back. The
 * constructor saves the state it finds and arms console_events with it, so that an ordinary
 * release and a crash restore through the same function. start_over sets the origin, the buffer
 * cell that stands for row 1, column 1, and the rows, the cursor and the exit row are all counted
 * from it. release acts once, so the destructor may follow an earlier call.
 */
#include "console/windows/console_session.h"

#include <algorithm>

namespace {

// Key by key, no echo, resizes reported. Ctrl-C stays the console's, so that it reaches
// the control handler wherever the program is; the quick edit and insert settings stay
// as the user has them.
DWORD key_by_key(DWORD found) {
    constexpr DWORD KEPT = ENABLE_EXTENDED_FLAGS | ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
    return ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | (found & KEPT);
}

}  // namespace

ConsoleSession::ConsoleSession(HANDLE input, HANDLE output) {
    saved_.output = output;
    ::GetConsoleMode(output, &saved_.output_mode);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(output, &info)) saved_.attributes = info.wAttributes;
    ::GetConsoleCursorInfo(output, &saved_.cursor);
    cursor_shown_ = saved_.cursor.bVisible != FALSE;
    // saved_.input stays null when input is no console, and its mode is then neither changed here
    // nor restored later.
    if (input && ::GetConsoleMode(input, &saved_.input_mode)) saved_.input = input;

    console_events::install();
    // Armed before the input mode changes, so that a crash from then on still finds the old mode
    // to put back.
    console_events::arm_restore(saved_);
    console_events::set_restore_cursor(info.dwCursorPosition);
    if (saved_.input) ::SetConsoleMode(saved_.input, key_by_key(saved_.input_mode));
}

ConsoleSession::~ConsoleSession() {
    release();
}

COORD ConsoleSession::window_size() const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(saved_.output, &info)) return COORD{80, 25};
    // The window's edges are inclusive: columns 0 to 79 make a width of 80.
    return COORD{static_cast<SHORT>(info.srWindow.Right - info.srWindow.Left + 1),
                 static_cast<SHORT>(info.srWindow.Bottom - info.srWindow.Top + 1)};
}

void ConsoleSession::start_over() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(saved_.output, &info)) return;
    // The window can stand anywhere in a longer buffer. With its top at buffer row 100, screen row
    // 3 is buffer row 102.
    origin_ = COORD{info.srWindow.Left, info.srWindow.Top};
    const auto width = static_cast<DWORD>(info.srWindow.Right - info.srWindow.Left + 1);
    for (SHORT y = info.srWindow.Top; y <= info.srWindow.Bottom; ++y) {
        const COORD start{origin_.X, y};
        DWORD done = 0;
        ::FillConsoleOutputCharacterW(saved_.output, L' ', width, start, &done);
        ::FillConsoleOutputAttribute(saved_.output, saved_.attributes, width, start, &done);
    }
}

// cols must not be 0, as the row count is found by dividing by it; 240 cells at 80 columns are 3
// rows.
void ConsoleSession::write_rows(int first_row, int cols, const std::vector<CHAR_INFO>& cells) {
    const auto rows = static_cast<SHORT>(cells.size() / static_cast<std::size_t>(cols));
    const COORD size{static_cast<SHORT>(cols), rows};
    const auto top = static_cast<SHORT>(origin_.Y + first_row - 1);
    SMALL_RECT region{origin_.X, top, static_cast<SHORT>(origin_.X + cols - 1),
                      static_cast<SHORT>(top + rows - 1)};
    ::WriteConsoleOutputW(saved_.output, cells.data(), size, COORD{0, 0}, &region);
}

void ConsoleSession::set_cursor(int row, int col, bool shown) {
    const COORD cell{static_cast<SHORT>(origin_.X + col - 1),
                     static_cast<SHORT>(origin_.Y + row - 1)};
    ::SetConsoleCursorPosition(saved_.output, cell);
    show_cursor(shown);
}

void ConsoleSession::show_cursor(bool shown) {
    if (shown == cursor_shown_) return;
    CONSOLE_CURSOR_INFO cursor = saved_.cursor;
    cursor.bVisible = shown ? TRUE : FALSE;
    // Noted only when the call succeeds, so a failed change is tried again next time.
    if (::SetConsoleCursorInfo(saved_.output, &cursor)) cursor_shown_ = shown;
}

void ConsoleSession::set_exit_row(int row) {
    exit_row_ = row;
    console_events::set_restore_cursor(exit_cell(row));
}

COORD ConsoleSession::exit_cell(int row) const {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(saved_.output, &info);
    // Held to the buffer's last row: origin 275 and exit row 26 give 300, which a buffer of 300
    // rows turns into 299.
    const int y = std::min<int>(origin_.Y + row - 1, info.dwSize.Y - 1);
    return COORD{origin_.X, static_cast<SHORT>(y)};
}

void ConsoleSession::wait(std::chrono::milliseconds duration) {
    // A negative duration would become a huge unsigned wait, so it counts as 0. A control event
    // ends the wait early.
    const auto ms = std::max<std::chrono::milliseconds::rep>(duration.count(), 0);
    ::WaitForSingleObject(wake_event(), static_cast<DWORD>(ms));
}

void ConsoleSession::release() {
    if (released_) return;
    released_ = true;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(saved_.output, &info);
    // Below the buffer's last row: the buffer scrolls up one row, as a terminal does.
    if (origin_.Y + exit_row_ - 1 >= info.dwSize.Y && info.dwSize.Y > 1) {
        const SMALL_RECT below_top{0, 1, static_cast<SHORT>(info.dwSize.X - 1),
                                   static_cast<SHORT>(info.dwSize.Y - 1)};
        CHAR_INFO blank{};
        blank.Char.UnicodeChar = L' ';
        blank.Attributes = saved_.attributes;
        ::ScrollConsoleScreenBufferW(saved_.output, &below_top, nullptr, COORD{0, 0}, &blank);
        // The contents moved up a row and the origin follows: 275 becomes 274, and exit row 26 now
        // falls on 299, the row just blanked.
        --origin_.Y;
    }
    // The order matters: emergency_restore reads the cursor cell set here, and uninstall disarms
    // the restore, so running it sooner would leave the console as it is.
    console_events::set_restore_cursor(exit_cell(exit_row_));
    console_events::emergency_restore();
    console_events::uninstall();
}
