#pragma once

#include <string_view>

#include <termios.h>

#include "console/posix/terminal/control.h"

// The signals a program drawing on a terminal must answer, and the way back to a usable
// terminal when the process dies. The handlers only note what arrived and ring a wake-up
// pipe; the program acts on it where it waits (poll the pipe with its own input).
namespace terminal_signals {

// Catches every signal that asks the process to end (Ctrl-C, SIGTERM, SIGHUP and the
// rest), Ctrl-Z, SIGCONT and SIGWINCH from now on, and restores the terminal on exit,
// std::terminate and fatal signals once armed.
void install();
// Back to the default actions, where no other handler has been put in since; the
// emergency restore is disarmed.
void uninstall();

// Readable whenever a signal has arrived since the last drain().
int wake_fd();
void drain();
// What arrived since the last call. An ending signal stays noted: it is returned again.
TerminalEvents take();

// Stops the process as Ctrl-Z would have; returns once it is continued.
void stop_self();

// What to put back if the process dies with the terminal in our hands: these bytes
// (at most 255) go to `out_fd`, and `saved` to the terminal on `tty_fd` (-1: none).
void arm_restore(int out_fd, int tty_fd, const termios* saved);
void set_restore_bytes(std::string_view bytes);
void disarm_restore();
// Async-signal-safe; does its work once per arming.
void emergency_restore();

}  // namespace terminal_signals
