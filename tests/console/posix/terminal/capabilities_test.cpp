#include "console/posix/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What the renderer reads from real entries, where they differ: the Linux console has no
// SU/SD, screen and tmux no bce, ECH or DECAWM, vt100 no colours, CHA, ECH or DECTCEM
// (and delays in its strings). A type without an entry gets the VT100 family's.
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
        {"linux", true, false, true, true, true, true, false, 8},
        {"xterm-256color", true, true, true, true, true, true, true, 16},
        {"screen", false, true, false, true, false, true, false, 8},
        {"tmux-256color", false, true, false, true, false, true, false, 16},
        {"xterm-kitty", false, true, true, true, true, true, true, 16},
        {"vt100", false, false, false, false, true, false, false, 0},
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

TEST(TerminalCaps, ATerminalThatCannotPlaceItsCursorSaysSo) {
    EXPECT_FALSE(terminal_caps("dumb").addresses_cursor);
    EXPECT_EQ(terminal_caps("dumb").colors, 0);
}

}  // namespace
