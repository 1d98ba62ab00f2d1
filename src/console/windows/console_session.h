#pragma once

#include <chrono>
#include <vector>

#include <windows.h>

#include "console/windows/console_events.h"

// The process's console while a ConsoleDisplay draws on it: the keyboard read key by key
// (when input is the console), the control events caught, and everything put back on
// release, also when the process dies on the way. Drawing goes to the active screen
// buffer, so the last screen stays where it stands when the program ends.
class ConsoleSession {
  public:
    // `input` is nullptr when standard input is no console.
    ConsoleSession(HANDLE input, HANDLE output);
    ~ConsoleSession();
    ConsoleSession(const ConsoleSession&) = delete;
    ConsoleSession& operator=(const ConsoleSession&) = delete;

    // The attributes new text had when the program started: the window's own colours.
    WORD own_attributes() const { return saved_.attributes; }
    HANDLE wake_event() const { return console_events::wake_event(); }

    // The window's size in cells now.
    COORD window_size() const;
    // Blanks the whole window in its own colours; from now on the screen is drawn at the
    // window's top-left cell, wherever the window is scrolled to later.
    void start_over();
    // Writes `cells` (`cols` wide) to the window's rows from `first_row`, counted from 1.
    void write_rows(int first_row, int cols, const std::vector<CHAR_INFO>& cells);
    // The cursor at a window cell, counted from 1, shown or hidden.
    void set_cursor(int row, int col, bool shown);
    void show_cursor(bool shown);
    // Where the cursor goes if the process ends now: the start of a window row, counted
    // from 1; one past the buffer's last row scrolls it up first.
    void set_exit_row(int row);

    // The signal the run must end with, 0 while none.
    int ending() const { return console_events::ending(); }
    // Sleeps for the duration or until a control event arrives, whichever is first.
    void wait(std::chrono::milliseconds duration);
    // The console as it was found, the cursor on the exit row; control events back to
    // their defaults.
    void release();

  private:
    COORD exit_cell(int row) const;

    console_events::RestoreState saved_;
    COORD origin_{0, 0};
    int exit_row_ = 1;
    bool cursor_shown_;
    bool released_ = false;
};
