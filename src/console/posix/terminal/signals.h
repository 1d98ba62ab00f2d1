#pragma once

#include <string_view>

#include <termios.h>

#include "console/platform.h"
#include "console/posix/terminal/control.h"

// The process's one owner of the signals it answers, and the way back to a usable
// terminal when the process dies. The handlers only note what arrived and ring one
// wake-up pipe; the program acts on it where it waits (poll the pipe with its own input
// or with the descriptor it writes to).
namespace terminal_signals {

// Every signal that asks the process to end (Ctrl-C, SIGTERM, SIGHUP and the rest) is
// caught from the first hold to the last let_go, so that none is lost between the terminal
// session and what follows it: the first is kept, and a second one ends the process at
// once (the terminal restored, if armed) unless the program answers every request. When
// the last holder lets go, the signals go back to their default actions, where no other
// handler has been put in since. A signal ignored when the program started is never caught.
void hold_endings();
void let_go_endings();
// From now on a second request is only noted too: it must not cut short what the first
// one started.
void answer_all();
// The first request to end, 0 while none has come.
int first_ending();

// Writes `rest` to `fd`, removing what was written from it, waiting (at most `wait_ms` in
// all; -1: as long as it takes) only in poll(2), on `fd` and the wake-up pipe together, so
// that a request to end or Ctrl-Z ends the wait. Once one has come, it writes only what the
// descriptor takes until a second after the first write saw it (GaveWay). Never blocks in
// write(2): a terminal is written through its non-blocking twin. For the process's one
// thread.
Written write_giving_way(int fd, std::string_view& rest, int wait_ms);
// Whether a request to end or Ctrl-Z has come, so that nothing may wait on the terminal.
bool hurried();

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
