#pragma once

#include <functional>

// What the line input gets from the keyboard, already cleaned of control characters
// and escape sequences.
enum class KeyKind {
    Char,       // a printable code page 437 character
    Erase,      // Backspace or Delete
    EraseWord,  // the terminal's word erase, usually Ctrl-W
    EraseLine,  // the terminal's line kill, usually Ctrl-U
    Enter,
    CtrlD,  // ends the input on an empty line typed at a terminal
    End,    // the input is closed; returned again on every later call
};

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
};
