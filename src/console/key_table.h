#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The keys of line input, each named by what it does. This is the one list of them: the
// table below says what gives each on every platform, and the console does what each says.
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
    InputClosed,  // typed by no one: the input is closed; given again on every later call
    // The prompt keys, from here on: each ends a prompt that names it and keeps what was
    // typed (Console), and the run shows what it asks for; every other prompt ignores it.
    ShowScale,  // the answer scale: F1
};

constexpr bool is_prompt_key(KeyKind kind) {
    return kind >= KeyKind::ShowScale;
}

// One key as each platform gives it. InputDecoder takes the escape sequences, and a
// terminal's own string for the capability before them; KeyEventDecoder the virtual key;
// the web page the browser's name; the tests' drivers press a key by its name.
struct KeyRow {
    KeyKind kind;
    // What the tests' drivers press: tmux's and the browser's name, QEMU's in lower case;
    // "" for a key they type as bytes.
    std::string_view name;
    // The terminfo capability that names its sequence; "" for none.
    std::string_view capability;
    // The escape sequences terminals send for it, by what follows Esc (an 8-bit introducer
    // as its 7-bit form); the first is what the tests type.
    std::array<std::string_view, 3> sequences;
    std::uint16_t windows_key;  // its virtual-key code, 0 for none
    std::string_view browser;   // KeyboardEvent.key, a letter in lower case; "" for none
    bool ctrl = false;          // with Ctrl held, on Windows and in a browser
};

inline constexpr std::array KEY_TABLE{
    KeyRow{KeyKind::ShowScale, "F1", "kf1", {"OP", "[11~", "[[A"}, 0x70, "F1"},
    KeyRow{KeyKind::Enter, "", "", {}, 0x0D, "Enter"},
    KeyRow{KeyKind::Erase, "", "", {}, 0x08, "Backspace"},
    KeyRow{KeyKind::Erase, "", "", {}, 0, "Delete"},
    KeyRow{KeyKind::EraseWord, "", "", {}, 0x08, "Backspace", true},
    KeyRow{KeyKind::EraseWord, "", "", {}, 'W', "w", true},
    KeyRow{KeyKind::EraseLine, "", "", {}, 0x1B, "Escape"},
    KeyRow{KeyKind::EraseLine, "", "", {}, 'U', "u", true},
};

// The function keys a terminfo entry names; a terminal's own string for any of them
// comes before every fixed sequence of the table.
inline constexpr std::array<std::string_view, 12> FUNCTION_KEY_CAPABILITIES{
    "kf1", "kf2", "kf3", "kf4", "kf5", "kf6", "kf7", "kf8", "kf9", "kf10", "kf11", "kf12"};
// A terminal's own strings for those, in that order; each empty where its entry has none.
using FunctionKeyStrings = std::array<std::string, FUNCTION_KEY_CAPABILITIES.size()>;

// The row of the table that has `capability`; null for none.
constexpr const KeyRow* row_named_by(std::string_view capability) {
    for (const KeyRow& row : KEY_TABLE) {
        if (!row.capability.empty() && row.capability == capability) return &row;
    }
    return nullptr;
}

// The first row of this kind; null for none.
constexpr const KeyRow* row_of(KeyKind kind) {
    for (const KeyRow& row : KEY_TABLE) {
        if (row.kind == kind) return &row;
    }
    return nullptr;
}
