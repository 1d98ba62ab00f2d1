#pragma once

#include <deque>

#include "console/keyboard.h"

// Turns the bytes read from the keyboard or a pipe into keys: UTF-8 decoded and mapped
// to code page 437 ('?' where it has no character), control characters, C1 codes and
// escape sequences (arrow keys, pasted CSI/OSC strings) dropped.
class InputDecoder {
public:
    // On a raw terminal Ctrl-D is a key of its own; from a pipe it is just a control byte.
    explicit InputDecoder(bool raw_terminal = false) : raw_terminal_(raw_terminal) {}

    void feed(unsigned char byte);
    // Ends a pending lone Escape (the Esc key itself) so the next byte starts afresh.
    void cancel_escape();
    bool has_key() const { return !keys_.empty(); }
    Key take_key();

private:
    enum class State { Ground, Utf8, Escape, Csi, String, StringEscape, Ss3 };

    void ground(unsigned char byte);
    void control(unsigned char byte);
    void character(char32_t ch);
    void utf8(unsigned char byte);

    bool raw_terminal_;
    State state_ = State::Ground;
    char32_t pending_ = 0;
    int needed_ = 0;
    char32_t min_ = 0;
    bool after_cr_ = false;
    std::deque<Key> keys_;
};
