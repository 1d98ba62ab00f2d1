#pragma once

#include <deque>

#include "console/charset.h"
#include "console/keyboard.h"

// The editing keys of a terminal, as its settings have them; 0 where one is disabled.
struct EditKeys {
    unsigned char erase = 0x7F;
    unsigned char word_erase = 0x17;
    unsigned char line_erase = 0x15;
};

// Turns the bytes read from the keyboard or a pipe into keys: characters decoded in the
// user's character set (UTF-8, or one byte each in an 8-bit set) and mapped to code page
// 437 ('?' where it has no character), control characters, C1 codes and escape
// sequences (arrow keys, pasted CSI/OSC strings) dropped.
class InputDecoder {
  public:
    // On a raw terminal Ctrl-D and the editing keys are keys of their own; from a pipe
    // they are just control bytes, but for Backspace and Delete.
    explicit InputDecoder(bool raw_terminal = false, EditKeys keys = {}, Charset charset = {})
        : raw_terminal_(raw_terminal), keys_by_terminal_(keys), charset_(charset) {}

    void feed(unsigned char byte);
    // Ends a pending lone Escape (the Esc key itself) so the next byte starts afresh.
    void cancel_escape();
    bool has_key() const { return !keys_.empty(); }
    // An Esc came last: it is the Esc key unless the rest of a sequence follows.
    bool escape_pending() const { return state_ == State::Escape; }
    Key take_key();

  private:
    enum class State { Ground, Utf8, Escape, Csi, String, StringEscape, Ss3 };

    void ground(unsigned char byte);
    void control(unsigned char byte);
    void character(char32_t ch);
    void utf8(unsigned char byte);

    bool edit_key(unsigned char byte);

    bool raw_terminal_;
    EditKeys keys_by_terminal_;
    Charset charset_;
    State state_ = State::Ground;
    char32_t pending_ = 0;
    int needed_ = 0;
    char32_t min_ = 0;
    bool after_cr_ = false;
    std::deque<Key> keys_;
};
