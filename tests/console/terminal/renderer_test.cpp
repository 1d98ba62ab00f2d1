#include "console/terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/vterm_terminal.h"

namespace {

// The ANSI colour a terminal must show for each PC palette colour: PC orders blue,
// green, red where ANSI orders red, green, blue.
constexpr std::array<int, 16> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

struct Terminal {
    Terminal(TerminalSize size, bool color)
        : renderer(size, color), emulator(size.rows, size.cols), color(color) {}

    std::string draw(const Screen& screen) {
        const std::string bytes = renderer.draw(screen);
        emulator.feed(bytes);
        return bytes;
    }

    TerminalRenderer renderer;
    VtermTerminal emulator;
    bool color;
};

std::string describe(const VtermTerminal::Cell& cell) {
    return "U+" + std::to_string(static_cast<unsigned>(cell.ch)) + " fg " +
           std::to_string(cell.fg) + " bg " + std::to_string(cell.bg);
}

// The terminal cell at (row, col) shows screen cell (screen_row, screen_col) as a user sees
// it: the same character and background, the same foreground unless it is a blank.
testing::AssertionResult shows_cell(const Terminal& t, const Screen& screen, int row, int col,
                                    int screen_row, int screen_col) {
    const Cell& want = screen.cell(screen_row, screen_col);
    const VtermTerminal::Cell got = t.emulator.cell(row, col);
    const char32_t ch = cp437::to_unicode(want.ch);
    const int fg = t.color ? ANSI_OF_PC[want.fg] : VtermTerminal::DEFAULT_COLOR;
    const int bg = t.color ? ANSI_OF_PC[want.bg] : VtermTerminal::DEFAULT_COLOR;
    if (got.ch == ch && got.bg == bg && (ch == U' ' || got.fg == fg) && !got.reverse) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure()
           << "terminal " << row << "," << col << " shows " << describe(got) << ", screen "
           << screen_row << "," << screen_col << " holds U+" << static_cast<unsigned>(ch) << " fg "
           << fg << " bg " << bg;
}

// The whole screen in the top-left corner, nothing outside it, the cursor where the
// screen's is.
testing::AssertionResult shows_screen(const Terminal& t, const Screen& screen) {
    const VtermTerminal& e = t.emulator;
    for (int r = 1; r <= e.rows(); ++r) {
        for (int c = 1; c <= e.cols(); ++c) {
            if (r <= SCREEN_ROWS && c <= SCREEN_COLS) {
                if (auto ok = shows_cell(t, screen, r, c, r, c); !ok) return ok;
                continue;
            }
            const VtermTerminal::Cell got = e.cell(r, c);
            if (got.ch != U' ' || got.bg != VtermTerminal::DEFAULT_COLOR) {
                return testing::AssertionFailure()
                       << "outside the screen " << r << "," << c << " shows " << describe(got);
            }
        }
    }
    if (e.cursor_row() != screen.row() || e.cursor_col() != screen.col()) {
        return testing::AssertionFailure()
               << "cursor at " << e.cursor_row() << "," << e.cursor_col() << ", screen cursor at "
               << screen.row() << "," << screen.col();
    }
    return testing::AssertionSuccess();
}

// On a terminal smaller than the screen: a part of the screen that holds the cursor,
// drawn from the top-left corner.
testing::AssertionResult shows_part_around_cursor(const Terminal& t, const Screen& screen) {
    const VtermTerminal& e = t.emulator;
    const int rows = std::min(SCREEN_ROWS, e.rows() - 1);
    const int cols = std::min(SCREEN_COLS, e.cols());
    if (rows <= 0) return testing::AssertionSuccess();
    const int top = screen.row() - e.cursor_row() + 1;
    const int left = screen.col() - e.cursor_col() + 1;
    if (top < 1 || left < 1 || top + rows - 1 > SCREEN_ROWS || left + cols - 1 > SCREEN_COLS) {
        return testing::AssertionFailure()
               << "cursor at " << e.cursor_row() << "," << e.cursor_col()
               << " does not place the screen " << screen.row() << "," << screen.col()
               << " inside the terminal";
    }
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            if (auto ok = shows_cell(t, screen, r, c, top + r - 1, left + c - 1); !ok) return ok;
        }
    }
    return testing::AssertionSuccess();
}

// Console operations in a random mix: characters of the whole code page, long texts
// that wrap, line ends at the bottom that scroll (in bursts too), clears, colour
// changes, cursor moves and erases.
class RandomOperations {
  public:
    explicit RandomOperations(unsigned seed) : random_(seed) {}

    void step(Screen& screen) {
        const int pick = below(100);
        if (pick < 35) {
            screen.put_char(any_char());
        } else if (pick < 47) {
            const int length = 1 + below(120);
            for (int i = 0; i < length; ++i)
                screen.put_char(static_cast<unsigned char>('a' + below(26)));
        } else if (pick < 60) {
            screen.new_line();
        } else if (pick < 64) {
            const int lines = 1 + below(30);
            for (int i = 0; i < lines; ++i)
                screen.new_line();
        } else if (pick < 73) {
            screen.locate(1 + below(SCREEN_ROWS + 1), 1 + below(SCREEN_COLS + 1));
        } else if (pick < 83) {
            screen.set_colors(below(16), below(8));
        } else if (pick < 85) {
            screen.clear();
        } else {
            const int count = 1 + below(6);
            for (int i = 0; i < count; ++i)
                screen.erase_back();
        }
    }

    bool draw_now() { return below(4) == 0; }

  private:
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
    unsigned char any_char() {
        return static_cast<unsigned char>(below(3) == 0 ? below(256) : 32 + below(95));
    }

    std::mt19937 random_;
};

struct SizeCase {
    TerminalSize size;
    bool color;
};

class RendererOnTerminal : public testing::TestWithParam<SizeCase> {};

TEST_P(RendererOnTerminal, TerminalShowsTheScreenAfterEveryDraw) {
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Screen screen;
        Terminal t(GetParam().size, GetParam().color);
        RandomOperations operations(seed);
        for (int step = 0; step < 400; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            t.draw(screen);
            ASSERT_TRUE(shows_screen(t, screen)) << "seed " << seed << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RendererOnTerminal,
                         testing::Values(SizeCase{{25, 80}, true}, SizeCase{{40, 120}, true},
                                         SizeCase{{25, 100}, true}, SizeCase{{25, 80}, false},
                                         SizeCase{{40, 120}, false}));

// The parameters of every SGR sequence (ESC [ ... m) in the bytes.
std::vector<std::string> sgr_parameters(const std::string& bytes) {
    std::vector<std::string> found;
    for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
         at = bytes.find("\x1b[", at + 1)) {
        const std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
        if (end != std::string::npos && bytes[end] == 'm')
            found.push_back(bytes.substr(at + 2, end - at - 2));
    }
    return found;
}

TEST(RendererOnTerminal, WithoutColourOnlyResetsTheColours) {
    Screen screen;
    Terminal t({25, 80}, false);
    screen.set_colors(14, 1);
    screen.clear();
    for (const char c : std::string("Yellow on blue"))
        screen.put_char(static_cast<unsigned char>(c));
    screen.set_colors(4, 3);
    for (int i = 0; i < 30; ++i)
        screen.new_line();
    screen.put_char('x');
    const std::string first = t.renderer.draw(screen);
    screen.new_line();
    screen.put_char('y');
    const std::string bytes = first + t.renderer.draw(screen);
    t.emulator.feed(bytes);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(sgr_parameters(bytes), std::vector<std::string>{"0"});
}

void put_text(Screen& screen, const std::string& text) {
    for (const char c : text)
        screen.put_char(static_cast<unsigned char>(c));
}

Screen full_screen() {
    Screen screen;
    screen.set_colors(3, 1);
    screen.clear();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        screen.locate(r, 1);
        put_text(screen, "Row " + std::to_string(r) +
                             " of a screen full of text, long enough to fill most of it.");
    }
    return screen;
}

// The terminal shows the screen after a scroll, and the scroll cost no more than
// `limit` bytes: a repaint of the rows that moved would cost well over a thousand. A
// terminal one row short scrolls the rows in view.
struct ScrollCase {
    TerminalSize size;
    std::size_t limit;
};

class OneScroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(OneScroll, OfAFullScreenIsSentAsAScroll) {
    Screen screen = full_screen();
    Terminal t(GetParam().size, true);
    t.draw(screen);
    screen.new_line();
    const std::string bytes = t.draw(screen);
    EXPECT_TRUE(t.renderer.fits() ? shows_screen(t, screen) : shows_part_around_cursor(t, screen));
    EXPECT_LE(bytes.size(), GetParam().limit) << testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(Sizes, OneScroll,
                         testing::Values(ScrollCase{{25, 80}, 8}, ScrollCase{{40, 120}, 40},
                                         ScrollCase{{24, 80}, 24}));

TEST(RendererOnTerminal, ScrollsInsideTheScreenRowsOnATallerTerminal) {
    Screen screen = full_screen();
    Terminal t({40, 120}, true);
    t.draw(screen);
    t.emulator.feed("\x1b[30;1Hbelow");  // something the shell left below the screen
    screen.new_line();
    t.draw(screen);
    EXPECT_EQ(t.emulator.cell(30, 1).ch, U'b') << "rows below the screen did not move";
    screen.locate(SCREEN_ROWS, 1);
    for (int i = 0; i < 3; ++i)
        screen.new_line();
    t.draw(screen);
    EXPECT_EQ(t.emulator.cell(30, 1).ch, U'b');
    EXPECT_TRUE(shows_cell(t, screen, 1, 1, 1, 1));
    EXPECT_TRUE(shows_cell(t, screen, 21, 5, 21, 5));
}

TEST(RendererOnTerminal, ATypedCharacterCostsOneByteAndAnEraseThree) {
    Screen screen;
    screen.set_colors(3, 1);
    screen.clear();
    put_text(screen, "Hello, what is your name? ");
    Terminal t({25, 80}, true);
    t.draw(screen);
    screen.put_char('A');
    EXPECT_EQ(t.draw(screen), "A");
    screen.put_char('n');
    screen.put_char('n');
    t.draw(screen);
    screen.erase_back();
    const std::string erase = t.draw(screen);
    EXPECT_LE(erase.size(), 3u) << testing::PrintToString(erase);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(t.renderer.draw(screen), "") << "nothing changed, nothing sent";
}

TEST(RendererOnTerminal, AResizeStartsOverFromACleanTerminal) {
    Screen screen = full_screen();
    Terminal t({25, 80}, true);
    t.draw(screen);
    t.emulator.feed("\x1b[5;5Hjunk\x1b[31m");  // another program wrote on it while stopped
    t.renderer.resize({25, 80});
    t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
}

// A terminal smaller than the screen shows the part around the cursor, never wraps or
// scrolls as a whole, and says on the row below that part that it is too small.
class SmallTerminal : public testing::TestWithParam<TerminalSize> {};

TEST_P(SmallTerminal, ShowsThePartAroundTheCursorAndANotice) {
    const TerminalSize size = GetParam();
    const int notice_row = std::min(SCREEN_ROWS + 1, size.rows);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Screen screen;
        Terminal t(size, true);
        RandomOperations operations(seed);
        for (int step = 0; step < 300; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            t.draw(screen);
            ASSERT_TRUE(shows_part_around_cursor(t, screen)) << "seed " << seed << " step " << step;
            // Drawn once, the notice stays where it is unless the terminal scrolled.
            if (size.cols > 1) {
                ASSERT_TRUE(t.emulator.cell(notice_row, 1).reverse)
                    << "seed " << seed << " step " << step;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         testing::Values(TerminalSize{24, 80}, TerminalSize{20, 60},
                                         TerminalSize{30, 79}, TerminalSize{25, 79},
                                         TerminalSize{3, 10}, TerminalSize{1, 80},
                                         TerminalSize{10, 1}));

TEST(SmallTerminal, ShowsTheTopLeftWhileTheCursorIsThere) {
    Screen screen = full_screen();
    screen.locate(1, 1);
    Terminal t({24, 80}, true);
    t.draw(screen);
    EXPECT_EQ(t.emulator.cell(1, 1).ch, U'R');
    EXPECT_EQ(t.emulator.cell(1, 5).ch, U'1');
    EXPECT_TRUE(shows_part_around_cursor(t, screen));
}

TEST(SmallTerminal, GrowingToFullSizeDrawsTheWholeScreen) {
    Screen screen = full_screen();
    Terminal small({20, 60}, true);
    small.draw(screen);
    Terminal t({25, 80}, true);
    t.emulator.feed(small.renderer.draw(screen));  // what the terminal held before it grew
    t.renderer.resize({25, 80});
    t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
}

// Handing the terminal back leaves the last screen, resets the colours and puts the
// cursor at the start of the row below the screen (which scrolls on a 25-row terminal).
struct LeaveCase {
    TerminalSize size;
    int cursor_row;
    int last_screen_row;  // where the screen's last row ends up
};

class Leave : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leave, PutsTheCursorBelowTheScreenWithColoursReset) {
    const LeaveCase& c = GetParam();
    Screen screen = full_screen();
    Terminal t(c.size, true);
    t.draw(screen);
    t.emulator.feed(t.renderer.leave());
    EXPECT_EQ(t.emulator.cursor_row(), c.cursor_row);
    EXPECT_EQ(t.emulator.cursor_col(), 1);
    EXPECT_EQ(t.emulator.cell(c.last_screen_row, 5).ch, U'2');
    EXPECT_EQ(t.emulator.cell(c.last_screen_row, 6).ch, U'5');
    t.emulator.feed("$ ");
    EXPECT_EQ(t.emulator.cell(c.cursor_row, 1).fg, VtermTerminal::DEFAULT_COLOR);
    EXPECT_EQ(t.emulator.cell(c.cursor_row, 1).bg, VtermTerminal::DEFAULT_COLOR);
    t.emulator.feed("\r\n\r\n");
    EXPECT_EQ(t.emulator.cursor_row(), std::min(c.cursor_row + 2, c.size.rows))
        << "no scroll region is left behind";
}

INSTANTIATE_TEST_SUITE_P(Sizes, Leave,
                         testing::Values(LeaveCase{{40, 120}, 26, 25},
                                         LeaveCase{{25, 80}, 25, 24}));

TEST(Leave, OnASmallTerminalGoesBelowTheNotice) {
    Screen screen = full_screen();
    Terminal t({20, 60}, true);
    t.draw(screen);
    ASSERT_TRUE(t.emulator.cell(20, 1).reverse);
    t.emulator.feed(t.renderer.leave());
    EXPECT_EQ(t.emulator.cursor_row(), 20);
    EXPECT_EQ(t.emulator.cursor_col(), 1);
    EXPECT_TRUE(t.emulator.cell(19, 1).reverse) << "the notice moved up, still in sight";
    EXPECT_FALSE(t.emulator.cell(20, 1).reverse);
}

}  // namespace
