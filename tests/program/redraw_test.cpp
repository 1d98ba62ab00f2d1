// The screen drawn again on a real terminal after something else wrote over it or the
// terminal changed: Ctrl-L at a prompt and while the title shows (on a pseudo-terminal,
// checked cell by cell against the program's own screen), a stop and fg, a resize (in
// tmux, from a shell). The run goes on with the reply typed so far.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "content/statement_table.h"
#include "support/program_in_shell.h"
#include "support/pty_program.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

constexpr milliseconds LIMIT{15000};
constexpr int ROWS = 25;
constexpr int COLS = 80;
constexpr char CTRL_L = '\x0c';

// What another program might write over the screen: text in colours of its own, and the
// cursor left somewhere else.
const std::string GARBAGE = "\x1b[31;44m\x1b[3;7Hwall: going down\x1b[0m\x1b[22;50Hstray";
const std::string GARBAGE_MARK = "going down";

// The built program on a pseudo-terminal, what it sends replayed in libvterm as it comes.
class ProgramOnPty {
  public:
    ProgramOnPty()
        : program_({TALIVORNEXA_BINARY},
                   {"PATH=" + no_programs_.path.string(), "TERM=xterm-256color"}, ROWS, COLS),
          terminal_(ROWS, COLS) {}

    // Waits until the terminal shows `screen` exactly: every cell, its colours and the
    // cursor. Fails with what still differs.
    testing::AssertionResult shows(const Screen& screen) {
        std::string wrong;
        const bool shown = program_.wait_until(
            [&] {
                feed();
                wrong = terminal_differs(terminal_, screen, true);
                return wrong.empty();
            },
            LIMIT);
        if (shown) return testing::AssertionSuccess();
        return testing::AssertionFailure() << wrong;
    }

    bool shows_text(const std::string& text) {
        return program_.wait_until(
            [&] {
                feed();
                return program_.output().find(text) != std::string::npos;
            },
            LIMIT);
    }

    // Writes GARBAGE on the terminal and waits until it shows.
    bool garble() {
        program_.write_on_terminal(GARBAGE);
        return shows_text(GARBAGE_MARK);
    }

    void type(const std::string& keys) { program_.type(keys); }

  private:
    void feed() {
        terminal_.feed(std::string_view(program_.output()).substr(fed_));
        fed_ = program_.output().size();
    }

    TemporaryFolder no_programs_;
    PtyProgram program_;
    VtermTerminal terminal_;
    std::size_t fed_ = 0;
};

TEST(Redraw, CtrlLAtAPromptDrawsEveryCellAgainAndKeepsTheReplyTypedSoFar) {
    const std::vector<std::string>& replies = whole_run_replies();
    const std::vector<Screen> screens = model_screens(typed_replies(replies));
    // At the first 99, long after the screen began to scroll. Typed in halves around
    // Ctrl-L, it must still be 99 (a revisit), not 9 (refused, with the scale again).
    const auto at =
        static_cast<std::size_t>(std::find(replies.begin(), replies.end(), "99") - replies.begin());
    ASSERT_LT(at + 1, screens.size());
    ProgramOnPty run;
    for (std::size_t k = 0; k < at; ++k) {
        ASSERT_TRUE(run.shows(screens[k])) << "prompt " << k;
        run.type(replies[k] + "\r");
    }
    ASSERT_TRUE(run.shows(screens[at]));
    Screen half_typed = screens[at];
    half_typed.put_char('9');
    run.type("9");
    ASSERT_TRUE(run.shows(half_typed));

    ASSERT_TRUE(run.garble());
    run.type(std::string(1, CTRL_L));
    EXPECT_TRUE(run.shows(half_typed));
    run.type("9\r");
    EXPECT_TRUE(run.shows(screens[at + 1]));
}

TEST(Redraw, CtrlLWhileTheTitleShowsDrawsItAgain) {
    const std::vector<Screen> screens = model_screens(whole_run_keys());
    ProgramOnPty run;
    ASSERT_TRUE(run.shows_text("CREATED BY"));
    ASSERT_TRUE(run.garble());
    run.type(std::string(1, CTRL_L));
    // Before the title is over: the name prompt clears the screen anyway.
    EXPECT_TRUE(run.shows(model_title_screen()));
    EXPECT_TRUE(run.shows(screens[0]));
}

TEST(Redraw, CtrlZAtAStatementGivesTheTerminalBackAndFgRedrawsAndGoesOn) {
    ProgramInShell run;
    // Half of a 99, which the stop must not lose.
    ASSERT_TRUE(run.to_statement_3("9")) << run.seen();
    const TmuxSession& pane = run.pane();
    const std::string before = pane.text();
    const auto cursor = pane.cursor();

    pane.press("C-z");
    // The shell runs the rest of its command line at once and then waits at its prompt.
    ASSERT_TRUE(pane.wait_for("Stopped")) << run.seen();
    ASSERT_TRUE(run.back_at_shell()) << run.seen();
    pane.type(run.settings_check("stopped"));
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("\nstopped=")) << run.seen();
    EXPECT_NE(pane.text().find("\nstopped=same"), std::string::npos) << run.seen();

    // The shell's lines are still on the terminal: only a full redraw hides them all.
    pane.type("fg");
    pane.press("Enter");
    ASSERT_TRUE(run.shows_screen(before, cursor)) << run.seen();

    pane.type("9");
    pane.press("Enter");
    EXPECT_TRUE(pane.wait_for("Which question would you like to see again?")) << run.seen();
    pane.press("C-c");
    // The shell ran the rest of its command line when the program stopped.
    ASSERT_TRUE(run.back_at_shell()) << run.seen();
    run.report("ended");
    EXPECT_EQ(not_handed_back(run, "130", "ended"), "");
}

TEST(Redraw, AResizeAtAPromptRedrawsTheScreenAndTheRunGoesOn) {
    ProgramInShell run;
    ASSERT_TRUE(run.to_statement_3()) << run.seen();
    const TmuxSession& pane = run.pane();
    const std::string before = pane.text();
    const auto cursor = pane.cursor();

    // Only a full redraw takes away what another program wrote.
    ASSERT_TRUE(run.garble(GARBAGE, GARBAGE_MARK)) << run.seen();
    pane.resize(100, 30);
    ASSERT_TRUE(run.shows_screen(before, cursor, 5)) << run.seen();

    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for(statement_entry(4).statement_text)) << run.seen();
    ASSERT_TRUE(run.ctrl_c()) << run.seen();
    EXPECT_EQ(not_handed_back(run, "130"), "");
}

TEST(Redraw, ASmallTerminalShowsANoticeAndGrowingRedrawsAll) {
    const std::string name_prompt = "Hello, what is your name? ";
    ProgramInShell run;
    ASSERT_TRUE(run.shows(1, name_prompt)) << run.seen();
    run.pane().resize(60, 20);
    ASSERT_TRUE(run.pane().wait_for("Window too small")) << run.seen();
    EXPECT_EQ(text_row(run.pane().text(), 1), name_prompt.substr(0, name_prompt.size() - 1));
    run.pane().resize(80, 25);
    ASSERT_TRUE(run.pane().wait_until([](const std::string& text) {
        return text.find("Window too small") == std::string::npos;
    })) << run.seen();
    // The notice may be gone before the rest of the redraw has arrived.
    ASSERT_TRUE(run.shows(1, name_prompt)) << run.seen();
    ASSERT_TRUE(run.ctrl_c()) << run.seen();
    EXPECT_EQ(not_handed_back(run, "130"), "");
}

}  // namespace
