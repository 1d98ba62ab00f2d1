#pragma once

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
