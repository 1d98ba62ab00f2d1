#include "console/posix/terminal/capabilities.h"

#include <string>
#include <string_view>

// <term.h> defines every capability name as a macro; it is kept to this file.
#include <curses.h>
#include <term.h>

namespace {

// The entry's string for `name` without its delays ($<...>), which a terminal on a
// pseudo-terminal or a console never needs; empty if the entry has none.
std::string string_cap(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    std::string text;
    for (std::string_view rest = value; !rest.empty();) {
        const std::size_t delay = rest.find("$<");
        const std::size_t end = delay == std::string_view::npos ? delay : rest.find('>', delay);
        if (end == std::string_view::npos) {
            text += rest;
            break;
        }
        text += rest.substr(0, delay);
        rest.remove_prefix(end + 1);
    }
    return text;
}

bool is(const char* name, std::string_view ansi) {
    return string_cap(name) == ansi;
}

bool holds(const char* name, std::string_view ansi) {
    return string_cap(name).find(ansi) != std::string::npos;
}

// Whether the entry's parameterised string gives `ansi` for these parameters.
bool gives(const char* name, std::string_view ansi, int p1, int p2 = 0) {
    const std::string cap = string_cap(name);
    if (cap.empty()) return false;
    const char* result = tiparm(cap.c_str(), p1, p2);
    return result != nullptr && result == ansi;
}

// Colours are set only where `sgr0` can take them off again.
int color_count() {
    const bool eight = gives("setaf", "\x1b[31m", 1) && gives("setaf", "\x1b[37m", 7) &&
                       gives("setab", "\x1b[41m", 1) && gives("setab", "\x1b[47m", 7);
    if (!eight || tigetnum("colors") < 8) return 0;
    const bool sixteen =
        tigetnum("colors") >= 16 && gives("setaf", "\x1b[91m", 9) && gives("setaf", "\x1b[97m", 15);
    return sixteen ? 16 : 8;
}

TerminalCaps caps_of_entry() {
    TerminalCaps caps;
    caps.erases_in_color = tigetflag("bce") == 1;
    caps.wraps_by_default = tigetflag("am") == 1;
    caps.wrap_waits = tigetflag("xenl") == 1;
    caps.addresses_cursor = gives("cup", "\x1b[5;7H", 4, 6);
    caps.moves_by_count = gives("cuu", "\x1b[3A", 3) && gives("cud", "\x1b[3B", 3) &&
                          gives("cuf", "\x1b[3C", 3) && gives("cub", "\x1b[3D", 3);
    caps.moves_to_column = gives("hpa", "\x1b[7G", 6);
    caps.returns = is("cr", "\r");
    caps.backspaces = is("cub1", "\b");
    caps.line_feeds = is("cud1", "\n");
    caps.erases_chars = gives("ech", "\x1b[3X", 3);
    caps.erases_line = is("el", "\x1b[K");
    caps.erases_below = is("ed", "\x1b[J");
    caps.clears_all = is("clear", "\x1b[H\x1b[2J");
    caps.sets_scroll_region = gives("csr", "\x1b[2;20r", 1, 19);
    caps.scrolls_up_by_count = gives("indn", "\x1b[3S", 3);
    caps.scrolls_down_by_count = gives("rin", "\x1b[3T", 3);
    caps.scrolls_up_by_line = is("ind", "\n");
    caps.scrolls_down_by_line = is("ri", "\x1bM");
    caps.switches_autowrap = is("rmam", "\x1b[?7l") && is("smam", "\x1b[?7h");
    caps.hides_cursor = holds("civis", "\x1b[?25l") && holds("cnorm", "\x1b[?25h");
    caps.resets_attributes = holds("sgr0", "\x1b[m") || holds("sgr0", "\x1b[0m");
    caps.colors = caps.resets_attributes ? color_count() : 0;
    caps.default_colors = is("op", "\x1b[39;49m");
    caps.bold = is("bold", "\x1b[1m");
    return caps;
}

// Loads the entry of `term` while `read` runs; false when there is none.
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

}  // namespace

TerminalCaps terminal_caps(const char* term) {
    TerminalCaps caps;
    with_entry(term, [&] { caps = caps_of_entry(); });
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
