#include "console/posix/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <string>

#include "console/posix/terminal/sequences.h"

namespace {

// What the renderer reads from real entries, where they differ: the Linux console has no
// SU/SD, screen and tmux no bce, ECH or DECAWM, vt100 no colours, CHA, ECH or DECTCEM
// (and delays in its strings). A clear
// counts in any spelling (ESC [ H ESC [ J on most). A type without an entry gets the
// VT100 family's.
struct EntryCase {
    const char* term;
    bool bce;
    bool scrolls_by_count;
    bool erases_chars;
    bool moves_to_column;
    bool switches_autowrap;
    bool hides_cursor;
    bool clears_all;
    int colors;
};

TEST(TerminalCaps, ReadFromTheTerminfoEntry) {
    const EntryCase cases[] = {
        {"linux", true, false, true, true, true, true, true, 8},
        {"xterm-256color", true, true, true, true, true, true, true, 16},
        {"screen", false, true, false, true, false, true, true, 8},
        {"tmux-256color", false, true, false, true, false, true, true, 16},
        {"xterm-kitty", false, true, true, true, true, true, true, 16},
        {"vt100", false, false, false, false, true, false, true, 0},
        {"no-such-terminal-type", false, false, false, false, true, false, false, 8},
    };
    for (const EntryCase& c : cases) {
        const TerminalCaps caps = terminal_caps(c.term);
        SCOPED_TRACE(c.term);
        EXPECT_EQ(caps.erases_in_color, c.bce);
        EXPECT_EQ(caps.scrolls_up_by_count, c.scrolls_by_count);
        EXPECT_EQ(caps.scrolls_down_by_count, c.scrolls_by_count);
        EXPECT_EQ(caps.erases_chars, c.erases_chars);
        EXPECT_EQ(caps.moves_to_column, c.moves_to_column);
        EXPECT_EQ(caps.switches_autowrap, c.switches_autowrap);
        EXPECT_EQ(caps.hides_cursor, c.hides_cursor);
        EXPECT_EQ(caps.clears_all, c.clears_all);
        EXPECT_EQ(caps.colors, c.colors);
        // Every one of these has the rest in the renderer's form.
        EXPECT_TRUE(caps.addresses_cursor && caps.moves_by_count && caps.returns &&
                    caps.backspaces && caps.line_feeds && caps.erases_line && caps.erases_below &&
                    caps.sets_scroll_region && caps.scrolls_up_by_line &&
                    caps.scrolls_down_by_line && caps.wraps_by_default && caps.wrap_waits);
    }
}

// Each capability goes out as the entry spells it: in the short ANSI form where the
// entry's string is that form (padding aside), else the entry's own string filled in.
struct SpellingCase {
    const char* term;
    Capability cap;
    int p1;
    int p2;
    const char* bytes;
};

TEST(TerminalCaps, EachGoesOutAsTheEntrySpellsIt) {
    const SpellingCase cases[] = {
        {"xterm-256color", Capability::CursorPosition, 0, 0, "\x1b[H"},
        {"xterm-256color", Capability::CursorPosition, 4, 0, "\x1b[5H"},
        {"xterm-256color", Capability::CursorUp, 1, 0, "\x1b[A"},
        {"xterm-256color", Capability::Foreground, 9, 0, "\x1b[91m"},
        {"rxvt-unicode-256color", Capability::Foreground, 1, 0, "\x1b[38;5;1m"},
        {"rxvt-unicode-256color", Capability::Background, 4, 0, "\x1b[48;5;4m"},
        {"rxvt-unicode-256color", Capability::ShowCursor, 0, 0, "\x1b[?25h"},
        {"vt220", Capability::Index, 0, 0,
         "\x1b"
         "D"},
        {"vt220", Capability::ClearAll, 0, 0, "\x1b[H\x1b[J"},
        {"vt100", Capability::ClearAll, 0, 0, "\x1b[H\x1b[J"},
        {"ansi.sys", Capability::ClearAll, 0, 0, "\x1b[2J"},
        {"ansi.sys", Capability::LineFeed, 0, 0, "\x1b[B"},
        {"ansi.sys", Capability::Reset, 0, 0, "\x1b[0;10m"},
        {"aaa", Capability::Index, 0, 0, "\x0b"},
        {"aaa", Capability::Column, 6, 0, "\x1b[7G"},
        {"aaa", Capability::EraseLine, 0, 0, "\x1b[K"},
    };
    for (const SpellingCase& c : cases) {
        SCOPED_TRACE(std::string(c.term) + " capability " +
                     std::to_string(static_cast<int>(c.cap)));
        EXPECT_EQ(sequence(terminal_caps(c.term), c.cap, c.p1, c.p2), c.bytes);
    }
}

// xterm's entry has every capability in the ANSI form: its bytes are the shortest.
TEST(TerminalCaps, XtermSpellsNothingOfItsOwn) {
    const TerminalCaps caps = terminal_caps("xterm-256color");
    for (std::size_t i = 0; i < CAPABILITY_COUNT; ++i)
        EXPECT_EQ(caps.spelled[i], "") << "capability " << i;
}

// A capability is missing only where the entry lacks it, whatever the others' forms.
TEST(TerminalCaps, OnlyWhatTheEntryLacksIsMissing) {
    const TerminalCaps cup_alone = terminal_caps("ansi+cup");
    EXPECT_TRUE(cup_alone.addresses_cursor);
    EXPECT_FALSE(cup_alone.clears_all || cup_alone.erases_below || cup_alone.erases_line ||
                 cup_alone.returns || cup_alone.line_feeds || cup_alone.scrolls_up_by_line);
    EXPECT_EQ(cup_alone.colors, 0);
    const TerminalCaps vt220 = terminal_caps("vt220");
    EXPECT_TRUE(vt220.scrolls_up_by_line && vt220.clears_all);
    EXPECT_FALSE(vt220.scrolls_up_by_count);
    const TerminalCaps urxvt = terminal_caps("rxvt-unicode-256color");
    EXPECT_EQ(urxvt.colors, 16);
    EXPECT_TRUE(urxvt.scrolls_up_by_count && urxvt.scrolls_down_by_count && urxvt.erases_in_color);
    const TerminalCaps ansi_sys = terminal_caps("ansi.sys");
    EXPECT_EQ(ansi_sys.colors, 8);
    EXPECT_TRUE(ansi_sys.line_feeds && ansi_sys.clears_all && ansi_sys.default_colors);
    EXPECT_FALSE(ansi_sys.erases_below);
}

TEST(TerminalCaps, ATerminalThatCannotPlaceItsCursorSaysSo) {
    EXPECT_FALSE(terminal_caps("dumb").addresses_cursor);
    EXPECT_EQ(terminal_caps("dumb").colors, 0);
    // A printing terminal: its entry loads, though terminfo calls it unfit for drawing.
    EXPECT_FALSE(terminal_caps("tty37").addresses_cursor);
}

}  // namespace
