#pragma once

#include <string>

// What a terminal does by itself that the renderer relies on, as the terminfo database
// describes it.
struct TerminalCaps {
    // Erases and scrolls fill cells in the current background colour (terminfo `bce`).
    bool erases_in_color = false;
    // Text reaching the last column wraps to the next row (terminfo `am`).
    bool wraps_by_default = true;
};

// The capabilities of the terminal type `term` (usually $TERM). A type without an entry,
// or a database that cannot be read, gives the cautious defaults: no colour erase, and
// the wrapping that nearly every terminal starts with.
TerminalCaps terminal_caps(const char* term);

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

LineDrawingSet terminal_line_drawing(const char* term);
