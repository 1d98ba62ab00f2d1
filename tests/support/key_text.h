#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

// Keys as a terminal sends them, for tests that type them.
constexpr std::string_view ENTER_KEY = "\r";
constexpr std::string_view F1_KEY = "\x1BOP";
constexpr std::string_view REDRAW_KEY = "\x0C";

// Keys as text, for tests to compare: a character as itself, every other key by what it
// does, in angle brackets ("Ann<enter>").
inline std::string key_text(const Key& key) {
    switch (key.kind) {
        case KeyKind::Char:
            return std::string(1, static_cast<char>(key.ch));
        case KeyKind::Erase:
            return "<erase>";
        case KeyKind::EraseWord:
            return "<erase-word>";
        case KeyKind::EraseLine:
            return "<erase-line>";
        case KeyKind::Enter:
            return "<enter>";
        case KeyKind::EndInput:
            return "<end-input>";
        case KeyKind::Redraw:
            return "<redraw>";
        case KeyKind::ShowScale:
            return "<show-scale>";
        case KeyKind::InputClosed:
            return "<closed>";
    }
    return "<?>";
}

inline std::string keys_text(const std::vector<Key>& keys) {
    std::string text;
    for (const Key& key : keys)
        text += key_text(key);
    return text;
}

// Every key a decoder holds, taken out of it, as text.
template <typename Decoder>
std::string taken_keys_text(Decoder& decoder) {
    std::string text;
    while (decoder.has_key())
        text += key_text(decoder.take_key());
    return text;
}
