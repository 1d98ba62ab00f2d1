// The renderer on an 8-bit (Latin-1) terminal, replayed in libvterm with UTF-8 off: the
// box comes from the terminal's line-drawing set, or in ASCII, and no byte 0x80-0x9F
// goes out.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "console/cp437.h"
#include "console/posix/terminal/renderer.h"
#include "support/screen_operations.h"
#include "support/terminal_check.h"
#include "support/vterm_terminal.h"

namespace {

struct Terminal {
    const char* name;
    TerminalCaps caps;
    LineDrawingSet set;
};

const Terminal TERMINALS[] = {
    {"xterm-256color", terminal_caps("xterm-256color"),
     terminal_caps("xterm-256color").line_drawing},
    {"vt100", terminal_caps("vt100"), terminal_caps("vt100").line_drawing},
    {"no line drawing", terminal_caps("xterm-256color"), LineDrawingSet{}},
};

GlyphEncoder latin1_on(const Terminal& terminal) {
    return GlyphEncoder(Charset::named("ISO-8859-1"), terminal.set);
}

void put(Screen& screen, int row, int col, const char* utf8) {
    screen.locate(row, col);
    for (char c : cp437::from_utf8(utf8))
        screen.put_char(static_cast<unsigned char>(c));
}

// `count` cells of the row from `col` on.
std::u32string shown(const VtermTerminal& terminal, int row, int col, std::size_t count) {
    std::u32string cells;
    for (std::size_t k = 0; k < count; ++k)
        cells += terminal.cell(row, col + static_cast<int>(k)).ch;
    return cells;
}

TEST(LineDrawing, TheBoxShowsInLinesOrInAscii) {
    Screen screen;
    put(screen, 2, 3, "╔══╗");
    put(screen, 3, 3, "║qx║ René");
    put(screen, 4, 3, "╚══╝");
    for (const Terminal& t : TERMINALS) {
        const bool lines = !t.set.on.empty();
        TerminalRenderer renderer({25, 80}, true, t.caps, latin1_on(t));
        VtermTerminal terminal(25, 80, false);
        // The cursor hidden: nothing drawn at it takes the terminal out of line drawing.
        const std::string bytes = renderer.draw(screen, false);
        terminal.feed(bytes);
        EXPECT_EQ(high_controls(bytes), "") << t.name;
        EXPECT_EQ(shown(terminal, 2, 3, 4), lines ? U"┌──┐" : U"+==+") << t.name;
        EXPECT_EQ(shown(terminal, 3, 3, 4), lines ? U"│qx│" : U"|qx|") << t.name;
        EXPECT_EQ(shown(terminal, 4, 3, 4), lines ? U"└──┘" : U"+==+") << t.name;
        EXPECT_NE(bytes.find("Ren\xE9"), std::string::npos) << t.name;
        // The draw leaves the terminal in its own set: what comes next is letters.
        terminal.feed("\x1b[10;1Hqx");
        EXPECT_EQ(shown(terminal, 10, 1, 2), U"qx") << t.name;
        EXPECT_EQ(high_controls(renderer.leave()), "") << t.name;
    }
}

// The cursor moves right by writing the cells it passes again where that is shortest;
// lines among them are written as lines.
TEST(LineDrawing, AMoveAlongARowWritesLinesAsLines) {
    for (const Terminal& t : TERMINALS) {
        Screen screen;
        put(screen, 1, 1, "╔═x");
        screen.locate(1, 1);
        TerminalRenderer renderer({25, 80}, true, t.caps, latin1_on(t));
        VtermTerminal terminal(25, 80, false);
        terminal.feed(renderer.draw(screen, true));
        put(screen, 1, 4, "y");
        screen.locate(1, 1);
        terminal.feed(renderer.draw(screen, true));
        EXPECT_EQ(shown(terminal, 1, 1, 4), t.set.on.empty() ? U"+=xy" : U"┌─xy") << t.name;
    }
}

// Random screens full of every code page character, redrawn by difference: a cell of
// the screen that holds a box line always shows a line, one that holds ASCII always
// shows that character, and nothing sent is a C1 control.
TEST(LineDrawing, EveryRedrawKeepsLinesAndLettersApart) {
    for (const Terminal& t : TERMINALS) {
        if (t.set.on.empty()) continue;
        for (unsigned seed = 1; seed <= 6; ++seed) {
            std::mt19937 random(seed);
            ScreenOperations operations(
                [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); });
            Screen screen;
            TerminalRenderer renderer({25, 80}, true, t.caps, latin1_on(t));
            VtermTerminal terminal(25, 80, false);
            for (int step = 0; step < 300; ++step) {
                operations.step(screen);
                if (!operations.draw_now()) continue;
                const std::string bytes = renderer.draw(screen, step % 2 == 0);
                terminal.feed(bytes);
                ASSERT_EQ(high_controls(bytes), "") << t.name << " seed " << seed;
                for (int r = 1; r <= SCREEN_ROWS; ++r) {
                    for (int c = 1; c <= SCREEN_COLS; ++c) {
                        const char32_t want = cp437::to_unicode(screen.cell(r, c).ch);
                        const char32_t got = terminal.cell(r, c).ch;
                        const bool box_line = want >= U'─' && want <= U'╬';
                        const bool ascii = want > U' ' && want < 0x7F;
                        if (box_line) {
                            ASSERT_TRUE(got >= U'─' && got <= U'╬')
                                << t.name << " seed " << seed << " step " << step << " at " << r
                                << "," << c << ": U+" << std::to_string(got);
                        } else if (ascii) {
                            ASSERT_EQ(got, want) << t.name << " seed " << seed << " step " << step
                                                 << " at " << r << "," << c;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
