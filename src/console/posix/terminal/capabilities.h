#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "console/key_table.h"

// The terminfo capabilities the renderer sends, by what they do (their names are in
// capabilities.cpp, their ANSI forms in sequences.cpp).
enum class Capability {
    CursorPosition,  // `cup`
    CursorUp,        // `cuu`
    CursorDown,      // `cud`
    CursorRight,     // `cuf`
    CursorLeft,      // `cub`
    Column,          // `hpa`
    Return,          // `cr`
    Backspace,       // `cub1`
    LineFeed,        // `cud1`
    EraseChars,      // `ech`
    EraseLine,       // `el`
    EraseBelow,      // `ed`
    ClearAll,        // `clear`
    ScrollRegion,    // `csr`
    ScrollUp,        // `indn`
    ScrollDown,      // `rin`
    Index,           // `ind`
    ReverseIndex,    // `ri`
    AutowrapOff,     // `rmam`
    AutowrapOn,      // `smam`
    HideCursor,      // `civis`
    ShowCursor,      // `cnorm`
    Reset,           // `sgr0`
    Foreground,      // `setaf`
    Background,      // `setab`
    DefaultColors,   // `op`
    Bold,            // `bold`
};
constexpr std::size_t CAPABILITY_COUNT = static_cast<std::size_t>(Capability::Bold) + 1;

// The terminal's alternate character set, which draws lines on a terminal whose own set
// has none, as terminfo describes it; each empty where the entry has none (or no entry).
struct LineDrawingSet {
    // Pairs of a VT100 line-drawing character and the byte that draws it (`acsc`).
    std::string pairs;
    // Into the set and out of it (`smacs`, `rmacs`), padding left out.
    std::string on;
    std::string off;
    // What some terminals need once before the set can be used (`enacs`).
    std::string enable;
};

// What a terminal does, as its terminfo entry describes it: read once, at start. A
// control sequence counts as there wherever the entry has it, in any form; where that is
// the ANSI form the renderer sends it in its shortest spelling, else in the entry's own
// (see `spelled`), so the renderer never sends what the entry lacks. The defaults are
// what every VT100-family terminal does: the assumption for a TERM without an entry.
struct TerminalCaps {
    // Erases and scrolls fill cells in the current colours (`bce`).
    bool erases_in_color = false;
    // Text reaching the last column wraps to the next row (`am`)...
    bool wraps_by_default = true;
    // ...but only at the next character: the cursor waits in the last column (`xenl`).
    bool wrap_waits = true;

    // Each is there wherever the entry has it; the form beside it is the ANSI one, which
    // the entry's string is compared with.
    bool addresses_cursor = true;  // `cup`  ESC [ row ; col H
    bool moves_by_count = true;    // `cuu` `cud` `cuf` `cub`  ESC [ n A/B/C/D
    bool moves_to_column = false;  // `hpa`  ESC [ n G
    bool returns = true;           // `cr`   CR
    bool backspaces = true;        // `cub1` BS
    bool line_feeds = true;        // `cud1` LF

    bool erases_chars = false;  // `ech`  ESC [ n X
    bool erases_line = true;    // `el`   ESC [ K
    bool erases_below = true;   // `ed`   ESC [ J
    bool clears_all = false;    // `clear` ESC [ H ESC [ 2 J

    bool sets_scroll_region = true;      // `csr`  ESC [ top ; bottom r
    bool scrolls_up_by_count = false;    // `indn` ESC [ n S
    bool scrolls_down_by_count = false;  // `rin`  ESC [ n T
    bool scrolls_up_by_line = true;      // `ind`  LF at the bottom margin
    bool scrolls_down_by_line = true;    // `ri`   ESC M at the top margin

    bool switches_autowrap = true;  // `rmam` `smam`  ESC [ ? 7 l/h
    bool hides_cursor = false;      // `civis` `cnorm` holding ESC [ ? 25 l/h

    bool resets_attributes = true;  // `sgr0` holding ESC [ m
    // `setaf` `setab` (SGR 30-37, 40-47, 90-97 with 16), where `sgr0` can take them off
    // again: 0 (none), 8, or 16 where the entry's `colors` reach that far.
    int colors = 8;
    bool default_colors = true;  // `op`   ESC [ 39 ; 49 m
    bool bold = true;            // `bold` ESC [ 1 m, the bright foregrounds with 8 colours

    // The entry's own string, delays left out, of each capability it has in another form
    // than the ANSI one; empty where the ANSI form goes out (or the entry lacks it).
    std::array<std::string, CAPABILITY_COUNT> spelled{};
    LineDrawingSet line_drawing{};
    // What its function keys send (`kf1` to `kf12`), for the keyboard.
    FunctionKeyStrings function_keys{};

    const std::string& own(Capability cap) const { return spelled[static_cast<std::size_t>(cap)]; }
};

// The capabilities of the terminal type `term` (usually $TERM). A type without an entry,
// or a database that cannot be read, gives the defaults above.
TerminalCaps terminal_caps(const char* term);

// A terminfo string without its delays ($<...>), which a terminal on a pseudo-terminal
// or a console never needs.
std::string without_delays(std::string_view text);

// A string of a terminfo entry with its parameters filled in (rows and columns counted
// from 0); empty where the string cannot take them, and where it would take a string
// (a corrupt or hostile entry): that capability then counts as missing.
std::string expanded(const std::string& entry, int p1 = 0, int p2 = 0);
