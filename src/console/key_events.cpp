#include "console/key_events.h"

#include <algorithm>

#include "console/cp437.h"

namespace {

constexpr char16_t CTRL_Z = 0x1A;
constexpr char16_t DEL = 0x7F;

bool is_high_surrogate(char16_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool is_low_surrogate(char16_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The row of this virtual key: with Ctrl where the table has one (and the key types no
// character, as AltGr's do), else without.
const KeyRow* row_of_key(std::uint16_t virtual_key, bool ctrl) {
    const KeyRow* plain = nullptr;
    for (const KeyRow& row : KEY_TABLE) {
        if (row.windows_key != virtual_key || virtual_key == 0) continue;
        if (row.ctrl == ctrl) return &row;
        if (!row.ctrl) plain = &row;
    }
    return plain;
}

}  // namespace

Key KeyEventDecoder::take_key() {
    Key key = keys_.front();
    keys_.pop_front();
    return key;
}

void KeyEventDecoder::feed(const KeyEvent& event) {
    // A character typed as Alt and digits on the keypad comes when Alt is let go.
    const bool composed = !event.down && event.virtual_key == ALT && event.unicode != 0;
    if (!event.down && !composed) return;
    for (int i = 0; i < std::max(event.repeat, 1); ++i)
        key(event);
}

void KeyEventDecoder::key(const KeyEvent& event) {
    const bool types = event.unicode >= 0x20 && event.unicode != DEL;
    const bool ctrl = (event.modifiers & (LEFT_CTRL | RIGHT_CTRL)) != 0 && !types;
    if (const KeyRow* row = row_of_key(event.virtual_key, ctrl)) {
        keys_.push_back({row->kind});
        return;
    }
    // Pasted text comes without key codes: its line ends as CR. Ctrl-H is Backspace, and
    // DEL is what Ctrl-Backspace types.
    if (event.unicode == u'\r') {
        keys_.push_back({KeyKind::Enter});
    } else if (event.unicode == u'\b') {
        keys_.push_back({KeyKind::Erase});
    } else if (event.unicode == DEL) {
        keys_.push_back({KeyKind::EraseWord});
    } else if (event.unicode == CTRL_Z) {
        keys_.push_back({KeyKind::EndInput});
    } else if (event.unicode != 0) {
        unit(event.unicode);
    }
}

void KeyEventDecoder::unit(char16_t u) {
    const char16_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (is_high_surrogate(u)) {
        if (high != 0) keys_.push_back({KeyKind::Char, '?'});
        high_surrogate_ = u;
        return;
    }
    if (is_low_surrogate(u)) {
        // Outside the Basic Multilingual Plane, where code page 437 has nothing.
        keys_.push_back({KeyKind::Char, '?'});
        return;
    }
    if (high != 0) keys_.push_back({KeyKind::Char, '?'});
    // Control characters (Tab, Ctrl-letters) are no part of a reply.
    if (u < 0x20 || u == 0x7F) return;
    keys_.push_back({KeyKind::Char, cp437::from_typed(u)});
}
