#include "console/posix/terminal/renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/screen_operations.h"
#include "support/terminal_caps_sets.h"
#include "support/terminal_check.h"
#include "support/vterm_terminal.h"

namespace {

// A terminal that fills erases and scrolls in the current background, and one that does not.
const TerminalCaps BCE = every_sequence(true);
const TerminalCaps NO_BCE = every_sequence(false);

// With `line_feed_returns` the emulator is behind a terminal device in raw mode, whose
// output sends each line feed as CR LF, and the renderer is told so.
struct Terminal {
    Terminal(TerminalSize size, bool color, TerminalCaps caps = BCE, bool line_feed_returns = false)
        : renderer(size, color, caps),
          emulator(size.rows, size.cols),
          color(color && caps.colors >= 8),
          caps(caps),
          line_feed_returns(line_feed_returns) {
        renderer.set_line_feed_returns(line_feed_returns);
    }

    // As a terminal that fills the rows a scroll brings in with its own colour sees it:
    // the renderer must draw them itself.
    // The first sequence the capabilities do not list is kept in `unlisted`.
    std::string draw(const Screen& screen, bool cursor_shown = true) {
        const std::string bytes = renderer.draw(screen, cursor_shown);
        const std::string received = line_feed_returns ? as_received(bytes) : bytes;
        emulator.feed(with_scrolls_in_default_color(received, background));
        if (unlisted.empty()) unlisted = unlisted_sequence(bytes, caps);
        return bytes;
    }

    std::string background = "49";
    TerminalRenderer renderer;
    VtermTerminal emulator;
    bool color;
    TerminalCaps caps;
    bool line_feed_returns;
    std::string unlisted;
};

testing::AssertionResult as_assertion(const std::string& wrong) {
    if (wrong.empty()) return testing::AssertionSuccess();
    return testing::AssertionFailure() << wrong;
}

// All of the screen, or on a small terminal the part around the cursor, and the cursor.
testing::AssertionResult shows_screen(const Terminal& t, const Screen& screen) {
    return as_assertion(terminal_differs(t.emulator, screen, t.color));
}

// `background` carries the SGR background from one draw's bytes to the next.
testing::AssertionResult no_colored_erase(const std::string& bytes, std::string& background) {
    const std::vector<std::string> found = colored_erases(bytes, background);
    return as_assertion(found.empty() ? "" : found.front());
}

// Screen operations picked at random, the same ones for the same seed.
struct RandomOperations {
    explicit RandomOperations(unsigned seed)
        : random(seed), operations([this](int n) {
              return std::uniform_int_distribution<int>(0, n - 1)(random);
          }) {}
    void step(Screen& screen) { operations.step(screen); }
    bool draw_now() { return operations.draw_now(); }

    std::mt19937 random;
    ScreenOperations operations;
};

struct SizeCase {
    TerminalSize size;
    bool color;
    TerminalCaps caps;
    bool line_feed_returns = false;
};

class RendererOnTerminal : public testing::TestWithParam<SizeCase> {};

TEST_P(RendererOnTerminal, TerminalShowsTheScreenAfterEveryDraw) {
    const SizeCase& c = GetParam();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        Screen screen;
        Terminal t(c.size, c.color, c.caps, c.line_feed_returns);
        // The first draw must clear it, by whatever means the terminal has.
        t.emulator.feed(text_on_every_cell(c.size.rows, c.size.cols));
        std::string erase_background = "49";
        RandomOperations operations(seed);
        for (int step = 0; step < 400; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            const std::string bytes = t.draw(screen, step % 3 != 0);
            ASSERT_TRUE(shows_screen(t, screen)) << "seed " << seed << " step " << step;
            ASSERT_EQ(t.unlisted, "") << "seed " << seed << " step " << step;
            if (!c.caps.erases_in_color) {
                ASSERT_TRUE(no_colored_erase(bytes, erase_background))
                    << "seed " << seed << " step " << step;
            }
            // No line end goes out as CR LF where the output adds the CR itself.
            if (c.line_feed_returns) {
                ASSERT_EQ(wire_count(bytes).doubled_returns, 0u)
                    << "seed " << seed << " step " << step << ": " << testing::PrintToString(bytes);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RendererOnTerminal,
    testing::Values(SizeCase{{25, 80}, true, BCE}, SizeCase{{40, 120}, true, BCE},
                    SizeCase{{25, 100}, true, BCE}, SizeCase{{25, 80}, false, BCE},
                    SizeCase{{40, 120}, false, BCE}, SizeCase{{25, 80}, true, NO_BCE},
                    SizeCase{{30, 100}, true, NO_BCE}, SizeCase{{25, 80}, false, NO_BCE},
                    SizeCase{{25, 80}, true, linux_like()}, SizeCase{{50, 80}, true, linux_like()},
                    SizeCase{{25, 80}, true, screen_like()},
                    SizeCase{{30, 100}, true, screen_like()}, SizeCase{{25, 80}, true, bare()},
                    SizeCase{{40, 120}, true, bare()}, SizeCase{{25, 80}, false, bare()},
                    SizeCase{{30, 100}, true, no_erase()}, SizeCase{{25, 80}, true, TerminalCaps{}},
                    SizeCase{{25, 80}, true, BCE, true}, SizeCase{{40, 120}, true, BCE, true},
                    SizeCase{{24, 80}, false, BCE, true}, SizeCase{{25, 80}, true, NO_BCE, true},
                    SizeCase{{50, 80}, true, linux_like(), true},
                    SizeCase{{30, 100}, true, screen_like(), true},
                    SizeCase{{25, 80}, true, bare(), true}));

// Random sizes, smaller than the screen too, on both kinds of terminal: every cell and
// the cursor as the screen has them.
TEST(RendererOnTerminal, AnySizeShowsThePartAroundTheCursor) {
    std::mt19937 random(7);
    const auto below = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
    for (unsigned seed = 1; seed <= 16; ++seed) {
        const TerminalSize size{1 + below(40), 1 + below(120)};
        const TerminalCaps sets[] = {BCE, NO_BCE, linux_like(), bare()};
        const TerminalCaps caps = sets[seed % std::size(sets)];
        Screen screen;
        Terminal t(size, true, caps);
        std::string erase_background = "49";
        RandomOperations operations(seed);
        for (int step = 0; step < 300; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            const std::string bytes = t.draw(screen);
            const std::string where = "seed " + std::to_string(seed) + " step " +
                                      std::to_string(step) + " size " + std::to_string(size.rows) +
                                      "x" + std::to_string(size.cols);
            ASSERT_TRUE(shows_screen(t, screen)) << where;
            ASSERT_EQ(t.unlisted, "") << where;
            if (!caps.erases_in_color) {
                ASSERT_TRUE(no_colored_erase(bytes, erase_background)) << where;
            }
        }
    }
}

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
    const std::string first = t.renderer.draw(screen, true);
    screen.new_line();
    screen.put_char('y');
    const std::string bytes = first + t.renderer.draw(screen, true);
    t.emulator.feed(bytes);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(sgr_parameters(bytes), std::vector<std::string>{"0"});
}

void put_text(Screen& screen, const std::string& text) {
    for (const char c : text)
        screen.put_char(static_cast<unsigned char>(c));
}

// Blank, cyan on blue.
Screen blank_screen() {
    Screen screen;
    screen.set_colors(3, 1);
    screen.clear();
    return screen;
}

Screen full_screen() {
    Screen screen = blank_screen();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        screen.locate(r, 1);
        put_text(screen, "Row " + std::to_string(r) +
                             " of a screen full of text, long enough to fill most of it.");
    }
    return screen;
}

// The terminal shows the screen after a scroll of `lines` rows (down if negative, the
// cursor then going to the top), the scroll went out as `sent` says, and it cost no more
// than `limit` bytes: a repaint of the rows that moved would cost well over a thousand.
// A terminal of other height scrolls the rows in view; the Linux console has no SU or
// SD, so it scrolls by line ends at the bottom of the region and ESC M at its top.
struct ScrollCase {
    const char* name;
    TerminalCaps caps;
    TerminalSize size;
    int lines;
    std::vector<std::string> sent;
    std::size_t limit;
};

// Every row different from the others, so that only a scroll brings them where they go.
Screen lettered_screen() {
    Screen screen = blank_screen();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        screen.locate(r, 1);
        put_text(screen, std::string(60, static_cast<char>('A' + r - 1)));
    }
    return screen;
}

void PrintTo(const ScrollCase& c, std::ostream* out) {
    *out << c.name;
}

class Scroll : public testing::TestWithParam<ScrollCase> {};

TEST_P(Scroll, OfAFullScreenIsSentAsAScroll) {
    const ScrollCase& c = GetParam();
    Screen screen = lettered_screen();
    Terminal t(c.size, true, c.caps);
    t.draw(screen);
    if (c.lines < 0) screen.locate(1, 1);
    for (int i = 0; i < c.lines; ++i)
        screen.new_line();
    const std::string bytes = t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(t.unlisted, "");
    for (const std::string& sent : c.sent) {
        EXPECT_NE(bytes.find(sent), std::string::npos)
            << testing::PrintToString(sent) << " in " << testing::PrintToString(bytes);
    }
    EXPECT_LE(bytes.size(), c.limit) << testing::PrintToString(bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, Scroll,
    testing::Values(
        ScrollCase{"xterm", BCE, {25, 80}, 1, {"\n"}, 10},
        ScrollCase{"xterm, taller", BCE, {40, 120}, 1, {"\x1b[1;25r", "\x1b[25H\n"}, 48},
        ScrollCase{"xterm, a row short", BCE, {24, 80}, 1, {"\n"}, 24},
        ScrollCase{"xterm, 3 rows", terminal_caps("xterm-256color"), {25, 80}, 3, {"\n\n\n"}, 20},
        ScrollCase{"xterm, a row short, back up", BCE, {24, 80}, -1, {"\x1bM"}, 90},
        ScrollCase{"linux, 3 rows", terminal_caps("linux"), {25, 80}, 3, {"\r\n\n\n"}, 24},
        ScrollCase{"linux 80x50, 3 rows",
                   terminal_caps("linux"),
                   {50, 80},
                   3,
                   {"\x1b[1;25r\x1b[25H\n\n\n"},
                   48},
        // vt220's `ind` is ESC D.
        ScrollCase{"vt220, 3 rows",
                   terminal_caps("vt220"),
                   {25, 80},
                   3,
                   {"\x1b"
                    "D\x1b"
                    "D\x1b"
                    "D"},
                   24},
        ScrollCase{"linux, a row short, back up",
                   terminal_caps("linux"),
                   {24, 80},
                   -1,
                   {"\x1b[H\x1bM"},
                   90},
        // No bce: the rows brought in are written as blue spaces.
        ScrollCase{"no entry, 3 rows",
                   terminal_caps("no-such-terminal-type"),
                   {25, 80},
                   3,
                   {"\r\n\n\n"},
                   280}));

// A reply at the bottom row of a screen mostly blank, as the program's are, then a blank
// row and the rows that follow it, as the program scrolls: the line ends that scroll the
// terminal also bring the cursor to where the text goes, and the rows they bring in are
// taken as blank in the current background. That costs a line end a row as the terminal
// gets it (CR CR LF for a CR LF sent, CR LF for a line feed alone where the output adds
// the CR), the CR before the first where the output adds none, and the blank under the
// cursor written again; a scroll command with the cursor moved up and back and an erase,
// or a repaint, costs much more.
struct BottomScrollCase {
    const char* name;
    TerminalCaps caps;
    std::vector<std::string> rows;
    bool line_feed_returns = false;
};

void PrintTo(const BottomScrollCase& c, std::ostream* out) {
    *out << c.name;
}

class ScrollAtTheBottom : public testing::TestWithParam<BottomScrollCase> {};

TEST_P(ScrollAtTheBottom, LineEndsScrollAndMoveAtOnce) {
    const BottomScrollCase& c = GetParam();
    Screen screen = blank_screen();
    put_text(screen, "Some text at the top of the screen.");
    screen.locate(SCREEN_ROWS, 1);
    put_text(screen, "1. A statement that was answered.  7");
    Terminal t({25, 80}, true, c.caps, c.line_feed_returns);
    t.draw(screen);
    std::size_t text = 0;
    screen.new_line();
    for (const std::string& row : c.rows) {
        screen.new_line();
        put_text(screen, row);
        text += row.size();
    }
    const std::string bytes = t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(t.unlisted, "");
    const std::size_t line_end = c.line_feed_returns ? 2 : 3;
    const std::size_t line_ends = line_end * (c.rows.size() + 1);
    EXPECT_LE(received_size(bytes), text + line_ends + 2) << testing::PrintToString(bytes);
}

const std::vector<std::string> ONE_ROW = {"2. The next statement.  "};
const std::vector<std::string> TWO_ROWS = {"3. A statement that goes on", "   to a second row.  "};
const std::vector<std::string> A_BLOCK = {"Yes= 1", "No= 0", "", "Repeat= 9", "", "2. Again.  "};

INSTANTIATE_TEST_SUITE_P(
    Terminals, ScrollAtTheBottom,
    testing::Values(BottomScrollCase{"xterm, one row", BCE, ONE_ROW},
                    BottomScrollCase{"xterm, two rows", BCE, TWO_ROWS},
                    BottomScrollCase{"xterm, a block", BCE, A_BLOCK},
                    BottomScrollCase{"linux, one row", linux_like(), ONE_ROW},
                    BottomScrollCase{"linux, two rows", linux_like(), TWO_ROWS},
                    BottomScrollCase{"linux, a block", linux_like(), A_BLOCK},
                    BottomScrollCase{"xterm, one row, LF as CR LF", BCE, ONE_ROW, true},
                    BottomScrollCase{"xterm, a block, LF as CR LF", BCE, A_BLOCK, true},
                    BottomScrollCase{"linux, two rows, LF as CR LF", linux_like(), TWO_ROWS, true},
                    BottomScrollCase{"linux, a block, LF as CR LF", linux_like(), A_BLOCK, true}));

// Where nothing can scroll, the rows are drawn again where they moved to.
TEST(RendererOnTerminal, WithoutAnyScrollTheRowsAreDrawnAgain) {
    Screen screen = lettered_screen();
    Terminal t({25, 80}, true, bare());
    t.draw(screen);
    screen.new_line();
    const std::string bytes = t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
    EXPECT_EQ(t.unlisted, "");
    EXPECT_GT(bytes.size(), 1000u);
}

// The renderer on what real terminfo entries list, and on a TERM without one: the
// terminal shows the screen after every draw, and nothing is sent that the entry lacks.
struct EntryCase {
    const char* term;
    TerminalSize size;
};

void PrintTo(const EntryCase& c, std::ostream* out) {
    *out << c.term << " " << c.size.cols << "x" << c.size.rows;
}

class OnEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(OnEntry, ShowsTheScreenWithOnlyWhatTheEntryLists) {
    const EntryCase& c = GetParam();
    const TerminalCaps caps = terminal_caps(c.term);
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Screen screen;
        Terminal t(c.size, true, caps);
        RandomOperations operations(seed);
        for (int step = 0; step < 400; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            t.draw(screen, step % 3 != 0);
            ASSERT_TRUE(shows_screen(t, screen)) << "seed " << seed << " step " << step;
            ASSERT_EQ(t.unlisted, "") << "seed " << seed << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, OnEntry,
    testing::Values(EntryCase{"linux", {25, 80}}, EntryCase{"linux", {50, 80}},
                    EntryCase{"xterm-256color", {25, 80}}, EntryCase{"screen", {25, 80}},
                    EntryCase{"tmux-256color", {30, 100}}, EntryCase{"xterm-kitty", {25, 80}},
                    EntryCase{"vt100", {25, 80}}, EntryCase{"no-such-terminal-type", {25, 80}},
                    EntryCase{"rxvt-unicode-256color", {25, 80}}, EntryCase{"vt220", {24, 80}},
                    EntryCase{"ansi.sys", {25, 80}}, EntryCase{"aaa", {30, 100}},
                    EntryCase{"ansi+cup", {25, 80}}, EntryCase{"scoansi", {25, 80}},
                    EntryCase{"no-such-terminal-type", {40, 120}}));

// A terminal full of another program's text: where the entry can neither clear nor erase
// below, the first draw writes every cell, blanks included, so none of that text stays.
TEST(RendererOnTerminal, LeavesNothingOfWhatATerminalShowedBefore) {
    for (const char* term : {"ansi+cup", "ansi.sys", "vt220"}) {
        SCOPED_TRACE(term);
        Terminal t({25, 80}, true, terminal_caps(term));
        t.emulator.feed(std::string(SCREEN_ROWS * SCREEN_COLS - 1, 'X'));
        Screen screen;
        screen.locate(12, 30);
        put_text(screen, "Hello");
        t.draw(screen);
        EXPECT_TRUE(shows_screen(t, screen));
        EXPECT_EQ(t.unlisted, "");
    }
}

// With eight colours and no bold the bright foregrounds show as the normal ones; with
// bold they are bold on the normal one, which only a reset ends.
TEST(RendererOnTerminal, BrightColoursWithEightColours) {
    TerminalCaps no_bold = linux_like();
    no_bold.bold = false;
    for (const TerminalCaps& caps : {linux_like(), no_bold}) {
        Screen screen;
        screen.set_colors(9, 0);
        screen.clear();
        put_text(screen, "bright");
        screen.set_colors(1, 0);
        put_text(screen, "normal");
        Terminal t({25, 80}, true, caps);
        const std::string bytes = t.draw(screen);
        EXPECT_EQ(t.unlisted, "") << caps.bold;
        EXPECT_EQ(t.emulator.cell(1, 1).fg, caps.bold ? 12 : 4) << caps.bold;
        EXPECT_EQ(t.emulator.cell(1, 7).fg, 4) << caps.bold;
        EXPECT_EQ(bytes.find("\x1b[9"), std::string::npos) << testing::PrintToString(bytes);
    }
}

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
    EXPECT_EQ(t.emulator.cell(1, 1).ch, U'R');
    EXPECT_EQ(t.emulator.cell(21, 5).ch, static_cast<char32_t>(screen.cell(21, 5).ch));
}

// A typed character is one byte: the blank it leaves the cursor on was erased in the
// text's colour, so the cursor shows in it. Taking it back costs at most three.
TEST(RendererOnTerminal, ATypedCharacterCostsOneByteWithTheCursorInTheTextsColour) {
    for (const TerminalCaps& caps : {BCE, NO_BCE, linux_like(), screen_like()}) {
        Screen screen = blank_screen();
        put_text(screen, "Hello, what is your name? ");
        Terminal t({25, 80}, true, caps);
        t.draw(screen);
        for (const char c : std::string("Ann")) {
            screen.put_char(static_cast<unsigned char>(c));
            EXPECT_EQ(t.draw(screen), std::string(1, c)) << caps.erases_in_color;
            EXPECT_EQ(t.emulator.cell(1, screen.col()).fg, 6) << "cyan, as the text";
        }
        screen.erase_back();
        const std::string erase = t.draw(screen);
        EXPECT_LE(erase.size(), 3u) << testing::PrintToString(erase);
        EXPECT_TRUE(shows_screen(t, screen));
        EXPECT_EQ(t.renderer.draw(screen, true), "") << "nothing changed, nothing sent";
    }
}

TEST(RendererOnTerminal, AfterInvalidateTheNextDrawRepaintsAGarbledTerminal) {
    Screen screen = full_screen();
    Terminal t({25, 80}, true);
    t.draw(screen);
    t.emulator.feed("\x1b[5;5Hjunk\x1b[31m");  // another program wrote on it while stopped
    t.renderer.invalidate();
    t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
}

// A terminal smaller than the screen shows the part around the cursor on every one of
// its rows, and never wraps or scrolls as a whole.
class SmallTerminal : public testing::TestWithParam<TerminalSize> {};

TEST_P(SmallTerminal, ShowsThePartAroundTheCursor) {
    const TerminalSize size = GetParam();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        Screen screen;
        Terminal t(size, true);
        RandomOperations operations(seed);
        for (int step = 0; step < 300; ++step) {
            operations.step(screen);
            if (!operations.draw_now()) continue;
            t.draw(screen);
            ASSERT_TRUE(shows_screen(t, screen)) << "seed " << seed << " step " << step;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SmallTerminal,
                         testing::Values(TerminalSize{24, 80}, TerminalSize{20, 60},
                                         TerminalSize{30, 79}, TerminalSize{25, 79},
                                         TerminalSize{3, 10}, TerminalSize{1, 80},
                                         TerminalSize{10, 1}));

// The title screen: a box on rows 9-14, the cursor on row 11.
Screen boxed_screen() {
    Screen screen;
    screen.locate(9, 21);
    for (int r = 9; r <= 14; ++r) {
        screen.locate(r, 21);
        put_text(screen, std::string(41, '#'));
    }
    screen.locate(11, 1);
    return screen;
}

int notice_rows(const VtermTerminal& e) {
    int count = 0;
    for (int r = 1; r <= e.rows(); ++r)
        count += shows_size_notice(e, r);
    return count;
}

TEST(SmallTerminal, SaysOnceOverABlankRowWhatSizeIsNeeded) {
    Screen screen = boxed_screen();
    Terminal t({24, 80}, true);
    for (int i = 0; i < 3; ++i)
        t.draw(screen, false);
    EXPECT_TRUE(shows_size_notice(t.emulator, 15)) << "just below the box";
    EXPECT_EQ(notice_rows(t.emulator), 1);
    screen.set_colors(3, 1);
    screen.clear();
    t.draw(screen);
    EXPECT_EQ(notice_rows(t.emulator), 0) << "a new screen, no notice";
    EXPECT_TRUE(shows_screen(t, screen));
    screen.locate(15, 1);
    t.draw(screen);
    EXPECT_EQ(notice_rows(t.emulator), 0) << "told once";

    t.renderer.set_size({20, 80});
    t.renderer.invalidate();
    t.draw(screen);
    EXPECT_EQ(notice_rows(t.emulator), 1) << "made smaller again: told again";
    EXPECT_TRUE(shows_screen(t, screen));
    put_text(screen, "typed");
    t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
}

TEST(SmallTerminal, TheNoticeNeverCoversText) {
    Screen screen = full_screen();
    screen.locate(12, 1);
    Terminal t({24, 80}, true);
    t.draw(screen);
    EXPECT_EQ(notice_rows(t.emulator), 0);
    EXPECT_TRUE(shows_screen(t, screen));
}

TEST(SmallTerminal, ShowsTheTopLeftWhileTheCursorIsThere) {
    Screen screen = full_screen();
    screen.locate(1, 1);
    Terminal t({24, 80}, true);
    t.draw(screen);
    EXPECT_EQ(t.emulator.cell(1, 1).ch, U'R');
    EXPECT_EQ(t.emulator.cell(1, 5).ch, U'1');
    EXPECT_TRUE(shows_screen(t, screen));
}

TEST(SmallTerminal, GrowingToFullSizeDrawsTheWholeScreen) {
    Screen screen = full_screen();
    Terminal small({20, 60}, true);
    small.draw(screen);
    Terminal t({25, 80}, true);
    t.emulator.feed(small.renderer.draw(screen, true));  // what the terminal held before it grew
    t.renderer.set_size({25, 80});
    t.renderer.invalidate();
    t.draw(screen);
    EXPECT_TRUE(shows_screen(t, screen));
}

// Handing the terminal back leaves the last screen where it stands, undoes every mode
// and puts the cursor at the start of the row below the last text, or below the cursor;
// only a row past the terminal's last one makes it scroll.
struct LeaveCase {
    const char* name;
    TerminalSize size;
    int text_from;  // the screen's rows from here to `text_to` hold text
    int text_to;
    int cursor_row;  // where the screen's cursor is, at column `cursor_col`
    int cursor_col;
    int exit_row;     // where the terminal's cursor ends up
    int text_to_row;  // where the screen's row `text_to` ends up
};

class Leave : public testing::TestWithParam<LeaveCase> {};

TEST_P(Leave, PutsTheCursorBelowTheTextWithEveryModeUndone) {
    const LeaveCase& c = GetParam();
    Screen screen = blank_screen();
    for (int r = c.text_from; r <= c.text_to; ++r) {
        screen.locate(r, 1);
        put_text(screen, "Row " + std::to_string(r));
    }
    screen.locate(c.cursor_row, c.cursor_col);
    Terminal t(c.size, true);
    t.draw(boxed_screen(), false);  // a small terminal's notice is shown and gone
    t.draw(screen, false);
    const std::string leave = t.renderer.leave();
    t.emulator.feed(leave);
    EXPECT_EQ(t.emulator.cursor_row(), c.exit_row) << c.name;
    EXPECT_EQ(t.emulator.cursor_col(), 1) << c.name;
    EXPECT_EQ(t.emulator.cell(c.text_to_row, 5).ch,
              static_cast<char32_t>(std::to_string(c.text_to)[0]))
        << c.name;
    EXPECT_TRUE(leave.ends_with("\x1b[?25h")) << c.name << ": the cursor is shown last";
    EXPECT_EQ(leave.find("\r\n"), std::string::npos) << c.name << ": already at the first column";
    EXPECT_NE(leave.find("\x1b[?7h"), std::string::npos) << c.name;
    t.emulator.feed("$ ");
    EXPECT_EQ(t.emulator.cell(c.exit_row, 1).fg, VtermTerminal::DEFAULT_COLOR) << c.name;
    EXPECT_EQ(t.emulator.cell(c.exit_row, 1).bg, VtermTerminal::DEFAULT_COLOR) << c.name;
    t.emulator.feed("\r\n\r\n");
    EXPECT_EQ(t.emulator.cursor_row(), std::min(c.exit_row + 2, c.size.rows))
        << c.name << ": no scroll region is left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Screens, Leave,
    testing::Values(LeaveCase{"closing screen", {25, 80}, 11, 14, 15, 1, 15, 14},
                    LeaveCase{"closing screen, 24 rows", {24, 80}, 11, 14, 15, 1, 15, 14},
                    LeaveCase{"closing screen, larger", {40, 120}, 11, 14, 15, 1, 15, 14},
                    LeaveCase{"cursor after a prompt", {25, 80}, 1, 1, 1, 27, 2, 1},
                    LeaveCase{"cursor below the text", {25, 80}, 1, 3, 9, 4, 10, 3},
                    LeaveCase{"full screen", {25, 80}, 10, 25, 25, 8, 25, 24},
                    LeaveCase{"full screen, larger", {40, 120}, 10, 25, 25, 8, 26, 25},
                    LeaveCase{"full screen, 24 rows", {24, 80}, 10, 25, 25, 8, 24, 23}));

TEST(Leave, AutowrapStaysOffOnATerminalThatDidNotWrap) {
    Screen screen = full_screen();
    TerminalRenderer renderer({25, 80}, true, every_sequence(true, false));
    const std::string drawn = renderer.draw(screen, true);
    EXPECT_NE(drawn.find("\x1b[?7l"), std::string::npos);
    EXPECT_EQ(renderer.leave().find("\x1b[?7h"), std::string::npos);
}

TEST(Leave, NothingDrawnNothingToUndo) {
    TerminalRenderer renderer({25, 80}, true, BCE);
    EXPECT_EQ(renderer.leave(), "");
}

}  // namespace
