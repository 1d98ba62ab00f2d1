#pragma once

#include <string_view>

#include <termios.h>

#include "console/platform.h"
#include "console/posix/terminal/control.h"

// The process's one owner of the signals it answers, and the way back to a usable
// terminal when the process dies. The handlers only note what arrived and ring one
// wake-up pipe; the program acts on it where it waits (poll the pipe with its own input),
// and a write that gives way stops.
namespace terminal_signals {

// Every signal that asks the process to end (Ctrl-C, SIGTERM, SIGHUP and the rest) is
// caught from the first hold to the last let_go, so that none is lost between the terminal
// session and what follows it: the first is kept, and a second one ends the process at
// once (the terminal restored, if armed) unless the program waits in a write that gives
// way or answers every request. When the last holder lets go, the signals go back to their
// default actions, where no other handler has been put in since.
void hold_endings();
void let_go_endings();
// From now on a second request is only noted too: it must not cut short what the first
// one started.
void answer_all();
// The first request to end, 0 while none has come.
int first_ending();

// Writes all of `bytes` to `fd` unless an ending signal comes meanwhile: then it stops,
// even in the middle of a write(2) that blocks. Once one has come, it writes only what the
// descriptor takes within a short wait each time. `wait_ms` is write_fully's. For the
// process's one thread.
Written write_giving_way(int fd, std::string_view bytes, int wait_ms);

// Holds the ending signals and catches Ctrl-Z, SIGCONT and SIGWINCH too, for a terminal
// session; restores the terminal on exit, std::terminate and fatal signals once armed.
void install();
// Job control back to the default actions and the emergency restore disarmed; from then
// on the wake-up pipe rings only for requests to end. Lets go of the ending signals.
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
