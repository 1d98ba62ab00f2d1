// The built program on a real terminal (tmux): what a person sees, and the terminal
// handed back in working order however the program ends.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <unistd.h>

#include "support/tmux_session.h"

namespace {

constexpr int ANSI_BLUE = 4;
constexpr int ANSI_CYAN = 6;
const std::string NAME_PROMPT = "Hello, what is your name? ";
const std::string PROMPT = "shell>";
const std::string REPORT = "echo \"exit=$?\"; stty -a";

struct ProgramInShell {
    // The program started from an interactive shell, which afterwards shows its exit
    // status and the terminal's settings.
    explicit ProgramInShell(TmuxSession::Options options = {})
        : pane("env PS1='" + PROMPT + " ' bash --norc --noprofile -i", std::move(options)) {
        if (!back_at_shell()) ADD_FAILURE() << "no prompt: " << pane.text();
        pane.type(std::string(TALIVORNEXA_BINARY) + "; " + REPORT);
        pane.press("Enter");
    }

    // Once more, for a program brought back with fg.
    void report() const {
        pane.type(REPORT);
        pane.press("Enter");
    }

    bool back_at_shell() const {
        return pane.wait_until([](const std::string& text) { return last_row(text) == PROMPT; });
    }

    // The name prompt on row 1 with the cursor after it.
    bool at_name_prompt() const { return shows(1, NAME_PROMPT); }

    // Waits until `row` shows `text` (its trailing blanks aside) with the cursor after it.
    bool shows(int row, const std::string& text) const {
        const std::size_t end = text.find_last_not_of(' ') + 1;
        const std::pair<int, int> after{row, static_cast<int>(text.size()) + 1};
        return pane.wait_until([&](const std::string& now) {
            return text_row(now, row) == text.substr(0, end) && pane.cursor() == after;
        });
    }
    std::string row(int number) const { return text_row(pane.text(), number); }
    // The pane's text and its cursor, for a failure message.
    std::string seen() const { return pane.text() + testing::PrintToString(pane.cursor()); }

    // The program, started by the shell.
    int program_pid() const {
        const std::string shell = std::to_string(pane.pane_pid());
        std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
        int pid = 0;
        children >> pid;
        return pid;
    }

    TmuxSession pane;
};

// After the program the shell reports its status, and the terminal is back in line
// mode with echo.
void expect_handed_back(const ProgramInShell& run, const std::string& status) {
    ASSERT_TRUE(run.pane.wait_for("exit=" + status + "\n")) << run.pane.text();
    // All of stty's report is shown once the shell is back at its prompt.
    ASSERT_TRUE(run.back_at_shell()) << run.pane.text();
    const std::string text = run.pane.text();
    EXPECT_NE(text.find(" icanon"), std::string::npos) << text;
    EXPECT_EQ(text.find("-icanon"), std::string::npos) << text;
    EXPECT_NE(text.find(" echo "), std::string::npos) << text;
    EXPECT_EQ(text.find("-echo "), std::string::npos) << text;
    const auto cells = run.pane.cells();
    for (const auto& row : cells) {
        if (row.size() < 5 || row[0].ch != U'e' || row[4].ch != U'=') continue;
        EXPECT_EQ(row[0].fg, TmuxSession::DEFAULT_COLOR) << "colours reset after the program";
        EXPECT_EQ(row[0].bg, TmuxSession::DEFAULT_COLOR);
    }
}

TEST(TerminalInTmux, NamePromptIsCyanOnBlueWithTheCursorAfterIt) {
    ProgramInShell run;
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    const auto cells = run.pane.cells();
    ASSERT_FALSE(cells.empty());
    ASSERT_GE(cells[0].size(), NAME_PROMPT.size() - 1);
    for (std::size_t c = 0; c + 1 < NAME_PROMPT.size(); ++c) {
        EXPECT_EQ(cells[0][c].fg, ANSI_CYAN) << "column " << c + 1;
        EXPECT_EQ(cells[0][c].bg, ANSI_BLUE) << "column " << c + 1;
    }
    run.pane.press("C-c");
}

TEST(TerminalInTmux, NoColorDrawsTheSameScreenInTheTerminalsColours) {
    TmuxSession::Options options;
    options.env = {{"NO_COLOR", "1"}};
    ProgramInShell run(options);
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    const auto cells = run.pane.cells();
    ASSERT_FALSE(cells.empty());
    for (const TmuxSession::Cell& cell : cells[0]) {
        EXPECT_EQ(cell.fg, TmuxSession::DEFAULT_COLOR);
        EXPECT_EQ(cell.bg, TmuxSession::DEFAULT_COLOR);
    }
    run.pane.press("C-c");
}

TEST(TerminalInTmux, ALongReplyWrapsAtColumn80OnAWiderTerminal) {
    TmuxSession::Options options;
    options.cols = 120;
    options.rows = 40;
    ProgramInShell run(options);
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    const std::string first(80 - NAME_PROMPT.size(), 'a');
    const std::string rest(30, 'b');
    run.pane.type(first + rest);
    ASSERT_TRUE(run.shows(2, rest)) << run.seen();
    EXPECT_EQ(run.row(1), NAME_PROMPT + first);
    run.pane.press("BSpace");
    run.pane.press("BSpace");
    ASSERT_TRUE(run.pane.wait_until([&](const std::string&) {
        return run.row(2) == rest.substr(2);
    })) << run.pane.text();
    run.pane.press("C-c");
}

TEST(TerminalInTmux, CtrlCEndsWithStatus130AndTheTerminalHandedBack) {
    TmuxSession::Options options;
    options.rows = 40;  // room below the screen for what the shell prints
    ProgramInShell run(options);
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.type("Ann");
    ASSERT_TRUE(run.shows(1, NAME_PROMPT + "Ann")) << run.seen();
    run.pane.press("C-c");
    // Ended by the signal, the program takes the rest of the shell's command line with it.
    ASSERT_TRUE(run.back_at_shell()) << run.pane.text();
    run.report();
    expect_handed_back(run, "130");
    EXPECT_NE(run.pane.text().find(NAME_PROMPT + "Ann"), std::string::npos)
        << "the last screen stays";
}

TEST(TerminalInTmux, SigtermAndSighupEndItWithTheTerminalHandedBack) {
    for (const int signal : {SIGTERM, SIGHUP}) {
        ProgramInShell run;
        ASSERT_TRUE(run.at_name_prompt()) << run.seen();
        const int pid = run.program_pid();
        ASSERT_GT(pid, 0);
        ASSERT_EQ(kill(pid, signal), 0);
        expect_handed_back(run, std::to_string(128 + signal));
    }
}

TEST(TerminalInTmux, RepliesFromAPipeAreShownOnTheDrawnScreen) {
    TmuxSession::Options options;
    options.rows = 40;  // room below the screen for what the shell prints
    // The last line comes after all of stty's report.
    TmuxSession pane("printf 'Ann\\n7\\n' | " + std::string(TALIVORNEXA_BINARY) + "; " + REPORT +
                         "; echo reported",
                     options);
    ASSERT_TRUE(pane.wait_for("\nreported\n")) << pane.text();
    const std::string text = pane.text();
    EXPECT_NE(text.find("exit=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("every year. 7"), std::string::npos) << text;
    EXPECT_NE(text.find(" icanon"), std::string::npos) << text;
    EXPECT_EQ(text.find("-icanon"), std::string::npos) << text;
}

TEST(TerminalInTmux, ADumbTerminalGetsPlainLinesWithoutEscapes) {
    // Of this process only: other builds may run the same test at the same time.
    const std::string log =
        testing::TempDir() + "talivornexa-dumb-terminal-" + std::to_string(getpid()) + ".log";
    const std::string go = log + ".go";
    std::remove(log.c_str());
    std::remove(go.c_str());
    // The program starts only once the recording is in place.
    TmuxSession pane("while [ ! -e '" + go + "' ]; do sleep 0.05; done; TERM=dumb " +
                     std::string(TALIVORNEXA_BINARY));
    pane.record_output(log);
    std::ofstream{go};
    ASSERT_TRUE(pane.wait_for("Hello, what is your name?")) << pane.text();
    pane.type("Ann");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("Hello Ann, nice to see you.")) << pane.text();
    const auto recorded = [&log] {
        std::ifstream in(log, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The recorder may still be writing what the pane already shows.
    ASSERT_TRUE(pane.wait_until([&](const std::string&) {
        return recorded().find("nice to see you.") != std::string::npos;
    }));
    pane.kill();
    std::remove(go.c_str());
    const std::string bytes = recorded();
    EXPECT_NE(bytes.find("Hello, what is your name? "), std::string::npos);
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

TEST(TerminalInTmux, CtrlDOnAnEmptyLineEndsTheInput) {
    ProgramInShell run;
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.press("C-d");
    expect_handed_back(run, "1");
}

TEST(TerminalInTmux, ACompleteRunEndsNormallyWithTheTerminalHandedBack) {
    ProgramInShell run;
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.type("Ann");
    run.pane.press("Enter");
    for (int statement = 1; statement <= 100; ++statement) {
        run.pane.type("5");
        run.pane.press("Enter");
    }
    ASSERT_TRUE(run.pane.wait_for("(Y/N)?")) << run.pane.text();
    run.pane.type("n");
    run.pane.press("Enter");
    expect_handed_back(run, "0");
    EXPECT_NE(run.pane.text().find("Thank you for using TALIVORNEXA!!!!"), std::string::npos);
}

TEST(TerminalInTmux, CtrlZHandsTheTerminalBackAndFgRedrawsTheScreen) {
    ProgramInShell run;
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.type("An");
    ASSERT_TRUE(run.pane.wait_for(NAME_PROMPT + "An")) << run.pane.text();
    run.pane.press("C-z");
    // The shell runs the rest of its command line at once and then waits at its prompt.
    ASSERT_TRUE(run.pane.wait_for("Stopped")) << run.pane.text();
    ASSERT_TRUE(run.back_at_shell()) << run.pane.text();
    run.pane.type("stty -a | grep -o -- '-*icanon'");
    run.pane.press("Enter");
    ASSERT_TRUE(run.pane.wait_for("\nicanon")) << run.pane.text();
    run.pane.type("clear; fg");
    run.pane.press("Enter");
    ASSERT_TRUE(run.pane.wait_until([&](const std::string&) {
        return run.row(1) == NAME_PROMPT + "An";
    })) << run.pane.text();
    const auto cells = run.pane.cells();
    ASSERT_FALSE(cells.empty());
    EXPECT_EQ(cells[0][0].bg, ANSI_BLUE);
    run.pane.type("n");
    run.pane.press("Enter");
    EXPECT_TRUE(run.pane.wait_for("Hello Ann, nice to see you.")) << run.pane.text();
    run.pane.press("C-c");
    ASSERT_TRUE(run.back_at_shell()) << run.pane.text();
    run.report();
    expect_handed_back(run, "130");
}

TEST(TerminalInTmux, ASmallTerminalShowsANoticeAndGrowingRedrawsAll) {
    ProgramInShell run;
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.resize(60, 20);
    ASSERT_TRUE(run.pane.wait_for("Window too small")) << run.pane.text();
    EXPECT_EQ(run.row(1), NAME_PROMPT.substr(0, NAME_PROMPT.size() - 1));
    run.pane.resize(80, 25);
    ASSERT_TRUE(run.pane.wait_until([](const std::string& text) {
        return text.find("Window too small") == std::string::npos;
    })) << run.pane.text();
    // The notice may be gone before the rest of the redraw has arrived.
    ASSERT_TRUE(run.at_name_prompt()) << run.seen();
    run.pane.press("C-c");
    ASSERT_TRUE(run.back_at_shell()) << run.pane.text();
    run.report();
    expect_handed_back(run, "130");
}

}  // namespace
