#include "console/posix/terminal/capabilities.h"

#include <string>
#include <string_view>

#include "console/posix/terminal/sequences.h"

// <term.h> defines every capability name as a macro; it is kept to this file.
#include <curses.h>
#include <term.h>

namespace {

// How the entry's string of a capability is held against its ANSI form: with these
// parameters, and either as a whole or, where the entry adds modes of its own around it
// (`cnorm` often does), as a part.
struct Reading {
    Capability cap;
    const char* name;
    int p1 = 0;
    int p2 = 0;
    bool as_part = false;
};

// The parameters differ from each other and from the defaults, so that a string giving
// the ANSI form for them gives it for all.
constexpr Reading READINGS[] = {
    {Capability::CursorPosition, "cup", 4, 6},
    {Capability::CursorUp, "cuu", 3},
    {Capability::CursorDown, "cud", 3},
    {Capability::CursorRight, "cuf", 3},
    {Capability::CursorLeft, "cub", 3},
    {Capability::Column, "hpa", 6},
    {Capability::Return, "cr"},
    {Capability::Backspace, "cub1"},
    {Capability::LineFeed, "cud1"},
    {Capability::EraseChars, "ech", 3},
    {Capability::EraseLine, "el"},
    {Capability::EraseBelow, "ed"},
    {Capability::ClearAll, "clear"},
    {Capability::ScrollRegion, "csr", 1, 19},
    {Capability::ScrollUp, "indn", 3},
    {Capability::ScrollDown, "rin", 3},
    {Capability::Index, "ind"},
    {Capability::ReverseIndex, "ri"},
    {Capability::AutowrapOff, "rmam"},
    {Capability::AutowrapOn, "smam"},
    {Capability::HideCursor, "civis", 0, 0, true},
    {Capability::ShowCursor, "cnorm", 0, 0, true},
    {Capability::Reset, "sgr0", 0, 0, true},
    {Capability::Foreground, "setaf"},
    {Capability::Background, "setab"},
    {Capability::DefaultColors, "op"},
    {Capability::Bold, "bold"},
};

// The entry's string for `name` without its delays; empty if the entry has none.
std::string string_cap(const char* name) {
    const char* value = tigetstr(name);
    if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
    return without_delays(value);
}

bool holds(std::string_view entry, std::string_view ansi) {
    return entry.find(ansi) != std::string_view::npos;
}

// Whether the entry's string is the ANSI form; for the colours, with each of `colors`.
bool in_ansi_form(const Reading& reading, const std::string& entry, int colors) {
    const Capability cap = reading.cap;
    if (cap == Capability::Foreground || cap == Capability::Background) {
        for (int color = 0; color < colors; ++color) {
            if (expanded(entry, color) != ansi_sequence(cap, color)) return false;
        }
        return true;
    }
    const std::string ansi = ansi_sequence(cap, reading.p1, reading.p2);
    if (!reading.as_part) return expanded(entry, reading.p1, reading.p2) == ansi;
    // SGR with no code is SGR 0.
    return holds(entry, ansi) || (cap == Capability::Reset && holds(entry, "\x1b[m"));
}

// Colours are set only where `sgr0` can take them off again.
int color_count(const TerminalCaps& caps, const std::array<bool, CAPABILITY_COUNT>& has) {
    const auto of = [&](Capability cap) { return has[static_cast<std::size_t>(cap)]; };
    if (!caps.resets_attributes || !of(Capability::Foreground) || !of(Capability::Background)) {
        return 0;
    }
    const int colors = tigetnum("colors");
    return colors >= 16 ? 16 : colors >= 8 ? 8 : 0;
}

void set_flags(TerminalCaps& caps, const std::array<bool, CAPABILITY_COUNT>& has) {
    const auto of = [&](Capability cap) { return has[static_cast<std::size_t>(cap)]; };
    caps.erases_in_color = tigetflag("bce") == 1;
    caps.wraps_by_default = tigetflag("am") == 1;
    caps.wrap_waits = tigetflag("xenl") == 1;
    caps.addresses_cursor = of(Capability::CursorPosition);
    caps.moves_by_count = of(Capability::CursorUp) && of(Capability::CursorDown) &&
                          of(Capability::CursorRight) && of(Capability::CursorLeft);
    caps.moves_to_column = of(Capability::Column);
    caps.returns = of(Capability::Return);
    caps.backspaces = of(Capability::Backspace);
    caps.line_feeds = of(Capability::LineFeed);
    caps.erases_chars = of(Capability::EraseChars);
    caps.erases_line = of(Capability::EraseLine);
    caps.erases_below = of(Capability::EraseBelow);
    caps.clears_all = of(Capability::ClearAll);
    caps.sets_scroll_region = of(Capability::ScrollRegion);
    caps.scrolls_up_by_count = of(Capability::ScrollUp);
    caps.scrolls_down_by_count = of(Capability::ScrollDown);
    caps.scrolls_up_by_line = of(Capability::Index);
    caps.scrolls_down_by_line = of(Capability::ReverseIndex);
    caps.switches_autowrap = of(Capability::AutowrapOff) && of(Capability::AutowrapOn);
    caps.hides_cursor = of(Capability::HideCursor) && of(Capability::ShowCursor);
    caps.resets_attributes = of(Capability::Reset);
    caps.colors = color_count(caps, has);
    caps.default_colors = of(Capability::DefaultColors);
    caps.bold = of(Capability::Bold);
}

TerminalCaps caps_of_entry() {
    TerminalCaps caps;
    std::array<std::string, CAPABILITY_COUNT> strings;
    std::array<bool, CAPABILITY_COUNT> has{};
    for (const Reading& reading : READINGS) {
        const auto at = static_cast<std::size_t>(reading.cap);
        strings[at] = string_cap(reading.name);
        has[at] = !strings[at].empty() && !expanded(strings[at], reading.p1, reading.p2).empty();
    }
    set_flags(caps, has);
    for (const Reading& reading : READINGS) {
        const auto at = static_cast<std::size_t>(reading.cap);
        if (has[at] && !in_ansi_form(reading, strings[at], caps.colors)) {
            caps.spelled[at] = strings[at];
        }
    }
    // An erase of the entry's own that sets attributes too (ESC [ m ESC [ K on some
    // consoles) leaves its blanks in the terminal's own colours, whatever `bce` says.
    for (const Capability erase : {Capability::EraseChars, Capability::EraseLine,
                                   Capability::EraseBelow, Capability::ClearAll}) {
        if (caps.own(erase).find('m') != std::string::npos) caps.erases_in_color = false;
    }
    caps.line_drawing = {string_cap("acsc"), string_cap("smacs"), string_cap("rmacs"),
                         string_cap("enacs")};
    for (std::size_t i = 0; i < FUNCTION_KEY_CAPABILITIES.size(); ++i)
        caps.function_keys[i] = string_cap(std::string(FUNCTION_KEY_CAPABILITIES[i]).c_str());
    return caps;
}

// Whether the string may take a parameter as a string (%s, %l, %:-5s and the like):
// tiparm would read the number given for it as a pointer. Every % is looked at, the second
// of %% too, so that no spelling tiparm reads as one slips through.
bool takes_string(std::string_view entry) {
    for (std::size_t at = entry.find('%'); at != std::string_view::npos; at = entry.find('%', at)) {
        at = entry.find_first_not_of(":-+# .0123456789", at + 1);
        if (at == std::string_view::npos) return false;
        if (entry[at] == 's' || entry[at] == 'l') return true;
    }
    return false;
}

}  // namespace

std::string without_delays(std::string_view text) {
    std::string kept;
    for (std::string_view rest = text; !rest.empty();) {
        const std::size_t delay = rest.find("$<");
        const std::size_t end = delay == std::string_view::npos ? delay : rest.find('>', delay);
        if (end == std::string_view::npos) {
            kept += rest;
            break;
        }
        kept += rest.substr(0, delay);
        rest.remove_prefix(end + 1);
    }
    return kept;
}

std::string expanded(const std::string& entry, int p1, int p2) {
    if (takes_string(entry)) return {};
    // tiparm takes as many numbers as the string names, up to nine; the rest are 0.
    const char* result = tiparm(entry.c_str(), p1, p2, 0, 0, 0, 0, 0, 0, 0);
    return result == nullptr ? std::string() : std::string(result);
}

TerminalCaps terminal_caps(const char* term) {
    TerminalCaps caps;
    if (term == nullptr || *term == '\0') return caps;
    int error = 0;
    // -1: no descriptor to ask for the size; errret makes a failure quiet. A hardcopy
    // terminal's entry is loaded all the same (error 1, though setupterm fails), and
    // says what it lacks.
    setupterm(term, -1, &error);
    if (error != 1 || cur_term == nullptr) return caps;
    caps = caps_of_entry();
    del_curterm(cur_term);
    cur_term = nullptr;
    return caps;
}
