#pragma once

#include <cstdint>
#include <deque>

#include "console/keyboard.h"

// A key event as the Windows console reports it, in the fields that line input needs.
struct KeyEvent {
    bool down = true;
    std::uint16_t virtual_key = 0;
    char16_t unicode = 0;  // the UTF-16 unit typed, 0 for none
    bool ctrl = false;
    int repeat = 1;
};

// Turns a Windows console's key events into line-input keys, with the keys of Windows'
// own line input: Backspace erases a character, Ctrl-Backspace a word, Esc the whole line,
// Ctrl-Z on an empty line ends the input; F1 shows the answer scale. Characters are
// mapped to code page 437 ('?' where it has none); other keys (arrows, the other function
// keys, Tab) are dropped.
class KeyEventDecoder {
  public:
    static constexpr std::uint16_t BACKSPACE = 0x08;
    static constexpr std::uint16_t RETURN = 0x0D;
    static constexpr std::uint16_t ESCAPE = 0x1B;
    static constexpr std::uint16_t ALT = 0x12;
    static constexpr std::uint16_t F1 = 0x70;

    void feed(const KeyEvent& event);
    bool has_key() const { return !keys_.empty(); }
    Key take_key();

  private:
    void key(const KeyEvent& event);
    void unit(char16_t unit);

    char16_t high_surrogate_ = 0;
    std::deque<Key> keys_;
};
