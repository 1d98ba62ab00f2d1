#pragma once

#include "console/posix/terminal/capabilities.h"

// Capability sets for tests and fuzzing that need no terminfo database.

// Every sequence the renderer knows, as xterm's entry has them; `bce` as asked.
inline TerminalCaps every_sequence(bool bce, bool wraps_by_default = true) {
    TerminalCaps caps;
    caps.erases_in_color = bce;
    caps.wraps_by_default = wraps_by_default;
    caps.moves_to_column = true;
    caps.erases_chars = true;
    caps.clears_all = true;
    caps.scrolls_up_by_count = true;
    caps.scrolls_down_by_count = true;
    caps.hides_cursor = true;
    caps.colors = 16;
    return caps;
}

// The Linux console's entry: no SU or SD, eight colours and bold.
inline TerminalCaps linux_like() {
    TerminalCaps caps = every_sequence(true);
    caps.clears_all = false;
    caps.scrolls_up_by_count = false;
    caps.scrolls_down_by_count = false;
    caps.colors = 8;
    return caps;
}

// GNU screen's and tmux's: no bce, ECH, CHA or autowrap switch; eight colours.
inline TerminalCaps screen_like() {
    TerminalCaps caps = every_sequence(false);
    caps.moves_to_column = false;
    caps.erases_chars = false;
    caps.switches_autowrap = false;
    caps.clears_all = false;
    caps.colors = 8;
    return caps;
}

// A terminal that cannot turn autowrap off, erases nothing but a row's end, has no
// scroll region, no cursor moves but CUP, CR, LF and BS, and scrolls only by a repaint.
inline TerminalCaps bare() {
    TerminalCaps caps;
    caps.switches_autowrap = false;
    caps.erases_below = false;
    caps.sets_scroll_region = false;
    caps.scrolls_up_by_line = false;
    caps.scrolls_down_by_line = false;
    caps.moves_by_count = false;
    caps.default_colors = false;
    return caps;
}

// The same, but with no erase at all: every blank is written as a space.
inline TerminalCaps no_erase() {
    TerminalCaps caps = bare();
    caps.erases_line = false;
    return caps;
}
