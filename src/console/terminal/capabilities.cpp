#include "console/terminal/capabilities.h"

// <term.h> defines every capability name as a macro; it is kept to this file.
#include <curses.h>
#include <term.h>

TerminalCaps terminal_caps(const char* term) {
    TerminalCaps caps;
    if (term == nullptr || *term == '\0') return caps;
    int error = 0;
    // -1: no descriptor to ask for the size; errret makes a failure quiet.
    if (setupterm(term, -1, &error) != OK || error != 1) return caps;
    caps.erases_in_color = tigetflag("bce") == 1;
    caps.wraps_by_default = tigetflag("am") == 1;
    del_curterm(cur_term);
    cur_term = nullptr;
    return caps;
}
