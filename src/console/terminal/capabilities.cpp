#include "console/terminal/capabilities.h"

// <term.h> defines every capability name as a macro; it is kept to this file.
#include <curses.h>
#include <term.h>

namespace {

// Loads the entry of `term` for the time of `read`; false when there is none.
template <typename Read>
bool with_entry(const char* term, Read read) {
    if (term == nullptr || *term == '\0') return false;
    int error = 0;
    // -1: no descriptor to ask for the size; errret makes a failure quiet.
    if (setupterm(term, -1, &error) != OK || error != 1) return false;
    read();
    del_curterm(cur_term);
    cur_term = nullptr;
    return true;
}

// A string capability without its padding ("$<5>"), which is a delay, not bytes to send.
std::string string_cap(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string bytes;
    for (const char* p = value; *p != '\0'; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = p + 2;
            while (*end != '\0' && *end != '>')
                ++end;
            if (*end == '>') {
                p = end;
                continue;
            }
        }
        bytes += *p;
    }
    return bytes;
}

}  // namespace

TerminalCaps terminal_caps(const char* term) {
    TerminalCaps caps;
    with_entry(term, [&] {
        caps.erases_in_color = tigetflag("bce") == 1;
        caps.wraps_by_default = tigetflag("am") == 1;
    });
    return caps;
}

LineDrawingSet terminal_line_drawing(const char* term) {
    LineDrawingSet set;
    with_entry(term, [&] {
        set.pairs = string_cap("acsc");
        set.on = string_cap("smacs");
        set.off = string_cap("rmacs");
        set.enable = string_cap("enacs");
    });
    return set;
}
