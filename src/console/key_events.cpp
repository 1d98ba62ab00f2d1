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
    switch (event.virtual_key) {
        case BACKSPACE:
            keys_.push_back({event.ctrl ? KeyKind::EraseWord : KeyKind::Erase});
            return;
        case RETURN:
            keys_.push_back({KeyKind::Enter});
            return;
        case ESCAPE:
            keys_.push_back({KeyKind::EraseLine});
            return;
        case F1:
            keys_.push_back({KeyKind::ShowScale});
            return;
        default:
            break;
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
