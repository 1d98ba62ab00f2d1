#pragma once

#include <functional>

#include "console/key_table.h"

struct Key {
    KeyKind kind;
    unsigned char ch = 0;
};

// Thrown by a prompt whose input ended before the questionnaire did.
struct InputEnded {};
// Thrown by a prompt whose input could not be read (a directory, an I/O error).
struct InputFailed {
    int error;  // errno
};
// Thrown when a signal (Ctrl-C, SIGTERM, SIGHUP) ends the run at a prompt or a pause.
struct Interrupted {
    int signal;
};

class Keyboard {
  public:
    virtual ~Keyboard() = default;
    // The next key; `before_wait` runs whenever the keyboard is about to block for more
    // input, so that what was echoed so far can be shown.
    virtual Key next_key(const std::function<void()>& before_wait) = 0;
    // True when the terminal itself echoes what is typed (a terminal in line mode).
    virtual bool echoes_itself() const { return false; }
    // Whether Redraw was typed since the last look, taken from what has arrived so far
    // without waiting; every other key typed stays for the next prompt. For pauses.
    virtual bool take_redraw() { return false; }
};
