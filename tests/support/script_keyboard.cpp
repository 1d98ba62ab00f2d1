/*
 * Decodes all the bytes at construction, then hands out the keys in order, and InputClosed
 * whenever none is left.
 */
#include "support/script_keyboard.h"

ScriptKeyboard::ScriptKeyboard(std::string_view bytes, bool typed) : decoder_(typed) {
    for (char c : bytes)
        decoder_.feed(static_cast<unsigned char>(c));
    decoder_.abandon_sequence();  // the bytes are all there is
}

Key ScriptKeyboard::next_key(const std::function<void()>&) {
    return decoder_.has_key() ? decoder_.take_key() : Key{KeyKind::InputClosed};
}
