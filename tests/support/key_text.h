#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/keyboard.h"

// What a terminal sends for a prompt key of the table, as the tests type it: Esc and its
// first sequence.
inline std::string typed_key(KeyKind kind) {
    std::string key(1, '\x1B');
    key.append(row_of(kind)->sequences[0]);
    return key;
}

// Keys as a terminal sends them, for tests that type them.
constexpr std::string_view ENTER_KEY = "\r";
inline const std::string F1_KEY = typed_key(KeyKind::ShowScale);
constexpr std::string_view REDRAW_KEY = "\x0C";

// Bytes as they read in a message: ESC named, every other control and every byte from
// 0x7F up as \xNN ("ESC OP", "Ann\x0d").
inline std::string printable(std::string_view bytes) {
    constexpr std::string_view HEX = "0123456789abcdef";
    std::string text;
    for (const char ch : bytes) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte == 0x1b) {
            text += "ESC ";
        } else if (byte < 0x20 || byte >= 0x7f) {
            text.append("\\x").append(1, HEX[byte >> 4]).append(1, HEX[byte & 15]);
        } else {
            text += ch;
        }
    }
    return text;
}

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
        default:  // another prompt key, by the name its row gives it
            return std::string("<").append(row_of(key.kind)->name).append(">");
    }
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
