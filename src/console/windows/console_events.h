#pragma once

#include <windows.h>

// What the console's control handler saw (Ctrl-C, Ctrl-Break, the window closing), and
// the way back to a usable console when the process dies. The handler runs on a thread
// of its own: it notes what arrived and sets an event that the program waits on with its
// input, so the program answers it where it waits, as it does for signals elsewhere.
namespace console_events {

// The signal numbers the run ends with, for the exit status (128 + the number).
constexpr int INTERRUPT = 2;  // Ctrl-C and Ctrl-Break
constexpr int HANGUP = 1;     // the window closed, the user logged off, shutdown

// What the console is given back: its modes, the attributes of new text, the cursor.
struct RestoreState {
    HANDLE input = nullptr;  // nullptr when input is no console
    DWORD input_mode = 0;
    HANDLE output = nullptr;
    DWORD output_mode = 0;
    WORD attributes = 0x07;
    CONSOLE_CURSOR_INFO cursor{};
};

// Catches the console's control events from now on, and restores the console on exit,
// std::terminate and a crash once armed.
void install();
void uninstall();

// Set whenever a control event has arrived: wait on it along with the input.
HANDLE wake_event();
// The signal the run must end with, 0 while none arrived. It stays noted.
int ending();

void arm_restore(const RestoreState& state);
// Where the cursor goes when the console is given back, in buffer cells.
void set_restore_cursor(COORD position);
void disarm_restore();
// Does its work once per arming; safe from the handler's thread.
void emergency_restore();

}  // namespace console_events
