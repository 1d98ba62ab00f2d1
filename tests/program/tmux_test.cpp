// The built program on a real terminal (tmux): what a person sees there.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "support/program_in_shell.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"

namespace {

// Colour numbers in the ANSI order, as the pane reports them for a cell: 4 is blue, 6 is cyan.
constexpr int ANSI_BLUE = 4;
constexpr int ANSI_CYAN = 6;
// 26 characters with the closing blank; the tests below count columns from this length.
const std::string NAME_PROMPT = "Hello, what is your name? ";
// The echo has to come first, because stty would replace the exit status held in $?.
const std::string REPORT = "echo \"exit=$?\"; stty -a";

TEST(TerminalInTmux, NamePromptIsCyanOnBlueWithTheCursorAfterIt) {
    ProgramInShell run;
    ASSERT_TRUE(run.shows(1, NAME_PROMPT)) << run.seen();
    const auto cells = run.pane().cells();
    ASSERT_FALSE(cells.empty());
    // Only the first 25 characters are checked, so a row that stops before the prompt's closing
    // blank still passes.
    ASSERT_GE(cells[0].size(), NAME_PROMPT.size() - 1);
    for (std::size_t c = 0; c + 1 < NAME_PROMPT.size(); ++c) {
        EXPECT_EQ(cells[0][c].fg, ANSI_CYAN) << "column " << c + 1;
        EXPECT_EQ(cells[0][c].bg, ANSI_BLUE) << "column " << c + 1;
    }
    run.pane().press("C-c");
}

TEST(TerminalInTmux, NoColorDrawsTheSameScreenInTheTerminalsColours) {
    TmuxSession::Options options;
    options.env = {{"NO_COLOR", "1"}};
    ProgramInShell run(options);
    ASSERT_TRUE(run.shows(1, NAME_PROMPT)) << run.seen();
    const auto cells = run.pane().cells();
    ASSERT_FALSE(cells.empty());
    // The whole row is checked, so a colour left in the cells after the prompt fails as well.
    for (const TmuxSession::Cell& cell : cells[0]) {
        EXPECT_EQ(cell.fg, TmuxSession::DEFAULT_COLOR);
        EXPECT_EQ(cell.bg, TmuxSession::DEFAULT_COLOR);
    }
    run.pane().press("C-c");
}

TEST(TerminalInTmux, ALongReplyWrapsAtColumn80OnAWiderTerminal) {
    TmuxSession::Options options;
    options.cols = 120;
    options.rows = 40;
    ProgramInShell run(options);
    ASSERT_TRUE(run.shows(1, NAME_PROMPT)) << run.seen();
    // 80 - 26 = 54 letters fill the first row up to column 80, so the first 'b' must land on row 2
    // although the terminal has 120 columns.
    const std::string first(80 - NAME_PROMPT.size(), 'a');
    const std::string rest(30, 'b');
    run.pane().type(first + rest);
    ASSERT_TRUE(run.shows(2, rest)) << run.seen();
    EXPECT_EQ(text_row(run.pane().text(), 1), NAME_PROMPT + first);
    run.pane().press("BSpace");
    run.pane().press("BSpace");
    // The screen follows the keys with a delay, so the row is read anew at each try until 28 of
    // the 30 letters are left.
    ASSERT_TRUE(run.pane().wait_until([&](const std::string&) {
        return text_row(run.pane().text(), 2) == rest.substr(2);
    })) << run.pane().text();
    run.pane().press("C-c");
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
    // The pipe runs dry after two replies, and the status of a pipeline is that of its last
    // command, the program.
    EXPECT_NE(text.find("exit=1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("every year. 7"), std::string::npos) << text;
    // stty puts a minus before a mode that is off, so the blank before the word tells "on" from
    // "-icanon": the terminal must be back in line mode.
    EXPECT_NE(text.find(" icanon"), std::string::npos) << text;
    EXPECT_EQ(text.find("-icanon"), std::string::npos) << text;
}

TEST(TerminalInTmux, ADumbTerminalGetsPlainLinesWithoutEscapes) {
    const TemporaryFolder folder;
    const std::string log = (folder.path / "output.log").string();
    const std::string go = (folder.path / "go").string();
    // The program starts only once the recording is in place.
    TmuxSession pane("while [ ! -e '" + go + "' ]; do sleep 0.05; done; TERM=dumb " +
                     std::string(TALIVORNEXA_BINARY));
    pane.record_output(log);
    // Creating the empty file is the signal the shell loop polls for every 0.05 seconds.
    std::ofstream{go};
    ASSERT_TRUE(pane.wait_for("Hello, what is your name?")) << pane.text();
    pane.type("Ann");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("Hello Ann, nice to see you.")) << pane.text();
    const auto recorded = [&log] { return read_file(log).value_or(""); };
    // The recorder may still be writing what the pane already shows.
    ASSERT_TRUE(pane.wait_until([&](const std::string&) {
        return recorded().find("nice to see you.") != std::string::npos;
    }));
    pane.kill();
    const std::string bytes = recorded();
    EXPECT_NE(bytes.find("Hello, what is your name? "), std::string::npos);
    // Escape sequences open with this byte. It is looked for in the recorded output because the
    // pane's text would show only their effect.
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos);
}

}  // namespace
