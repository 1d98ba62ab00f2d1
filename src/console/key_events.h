#pragma once

#include <cstdint>
#include <deque>

#include "console/keyboard.h"

// A key event as the Windows console reports it (KEY_EVENT_RECORD), in the fields that
// line input needs, as they come.
struct KeyEvent {
    bool down = true;
    std::uint16_t virtual_key = 0;
    char16_t unicode = 0;         // the UTF-16 unit typed, 0 for none
    std::uint32_t modifiers = 0;  // dwControlKeyState
    int repeat = 1;  // 0 from some terminal emulators and pastes: typed once all the same
};

// Turns a Windows console's key events into line-input keys, the virtual keys of
// KEY_TABLE, with the keys of Windows' own line input: Backspace erases a character,
// Ctrl-Backspace a word, Esc the whole line, Ctrl-Z on an empty line ends the input; F1
// shows the answer scale; Ctrl-W and Ctrl-U erase a word and the line as at a terminal.
// Either Ctrl key is Ctrl. Characters are mapped to code page 437 ('?' where it has none);
// other keys (arrows, the other function keys, Tab) are dropped.
class KeyEventDecoder {
  public:
    static constexpr std::uint16_t ALT = 0x12;
    // The Ctrl keys in `modifiers`; AltGr comes as the left one and the right Alt.
    static constexpr std::uint32_t RIGHT_CTRL = 0x04;
    static constexpr std::uint32_t LEFT_CTRL = 0x08;

    void feed(const KeyEvent& event);
    bool has_key() const { return !keys_.empty(); }
    Key take_key();

  private:
    void key(const KeyEvent& event);
    void unit(char16_t unit);

    char16_t high_surrogate_ = 0;
    std::deque<Key> keys_;
};
