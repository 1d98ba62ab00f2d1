#pragma once

#include <functional>

// The keys of line input, each named by what it does. This is the one list of them: the
// decoders say what gives each (InputDecoder on POSIX, KeyEventDecoder on Windows), and
// the console does what each says.
enum class KeyKind {
    Char,         // a character typed into the reply, in code page 437
    Erase,        // the last character taken back: Backspace, Delete, the terminal's erase key
    EraseWord,    // the last word taken back: the terminal's word erase (usually Ctrl-W),
                  // Ctrl-Backspace on Windows
    EraseLine,    // the whole reply taken back: the terminal's line kill (usually Ctrl-U),
                  // Esc on Windows
    Enter,        // the reply ends
    EndInput,     // the input ends, if the reply is empty: Ctrl-D at a terminal, Ctrl-Z on
                  // Windows
    Redraw,       // every cell of the screen drawn again: Ctrl-L at a terminal
    ShowScale,    // the answer scale shown, at a prompt that takes it: F1. A prompt key:
                  // it ends the prompt that names it and keeps what was typed (Console)
    InputClosed,  // typed by no one: the input is closed; given again on every later call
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
    // Whether Redraw was typed since the last look, taken from what has arrived so far
    // without waiting; every other key typed stays for the next prompt. For pauses.
    virtual bool take_redraw() { return false; }
};
