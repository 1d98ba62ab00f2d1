#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "run/expected_rows.h"
#include "support/process_gone.h"
#include "support/program_sandbox.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The title's colours 1 to 7 as the terminal's ANSI indexes: blue, green, cyan, red,
// magenta, brown (yellow) and white.
const std::vector<int> TITLE_COLORS{4, 2, 6, 1, 5, 3, 7};

// The colour of the title's first letter, or none while the title is not on the screen.
std::optional<int> title_color(const TmuxSession& pane) {
    const auto cells = pane.cells();
    if (cells.size() < 10 || cells[9].size() < 36 || cells[9][35].ch != U'T') return std::nullopt;
    return cells[9][35].fg;
}

// One whole run typed into a real terminal, from the title to the closing screen, in a
// temporary folder with no printer spooler on PATH.
TEST(RunInTerminal, TitleResultsAndClosingAsAPersonSeesThem) {
    const TemporaryFolder folder;
    const std::string dir = folder.path.string();
    // The shell reports the status: a pane whose command has ended is not always seen as
    // dead at once.
    TmuxSession pane("cd '" + dir + "' && env PATH='" + dir + "/none' '" + TALIVORNEXA_BINARY +
                     "'; echo \"status=$?.\"");

    // The title steps through its colours in order while the box stays put.
    ASSERT_TRUE(pane.wait_for("CREATED BY: KESTRAVOLINDE")) << pane.text();
    EXPECT_EQ(text_row(pane.text(), 10),
              "                    ║              TALIVORNEXA              ║");
    std::vector<int> seen;
    const bool named = pane.wait_until([&](const std::string& text) {
        const std::optional<int> color = title_color(pane);
        if (color && (seen.empty() || seen.back() != *color)) seen.push_back(*color);
        return text.starts_with("Hello, what is your name?");
    });
    ASSERT_TRUE(named) << pane.text();
    EXPECT_GE(seen.size(), 3u);
    std::vector<int>::const_iterator at = TITLE_COLORS.begin();
    for (int color : seen) {
        at = std::find(at, TITLE_COLORS.end(), color);
        ASSERT_NE(at, TITLE_COLORS.end()) << "colour " << color << " out of order";
    }
    EXPECT_EQ(seen.back(), 7);

    pane.type("Alex");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("1. I have a regular physical checkup")) << pane.text();
    for (int i = 1; i <= 100; ++i) {
        pane.type(i % 10 == 0 ? "10" : "5");
        pane.press("Enter");
    }
    ASSERT_TRUE(pane.wait_for("Would you like a hard copy")) << pane.text();
    const std::string results = pane.text();
    EXPECT_EQ(text_row(results, 1), RESULTS_HEADER + "Alex");
    EXPECT_EQ(text_row(results, 7), trimmed(score_row(0, 50)));
    EXPECT_EQ(text_row(results, 12), trimmed(score_row(5, 50)));
    EXPECT_EQ(text_row(results, 23), "Would you like a hard copy of the results (Y/N)?");

    pane.type("n");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for("status=")) << pane.text();
    EXPECT_NE(pane.text().find("status=0."), std::string::npos) << pane.text();
    const std::string closing = pane.text();
    // The pane has moved up a few rows for what follows the program; the closing
    // screen's rows keep their places relative to each other, with nothing above them.
    int closing_row = 1;
    while (closing_row < 25 && text_row(closing, closing_row).empty())
        ++closing_row;
    EXPECT_EQ(text_row(closing, closing_row), "                         Dravenholt");
    EXPECT_EQ(text_row(closing, closing_row + 1), "");
    EXPECT_EQ(text_row(closing, closing_row + 2),
              "                        Thank you for using TALIVORNEXA!!!!");
    EXPECT_EQ(text_row(closing, closing_row + 3),
              "          Special thanks to:  Ostergrift ( Technical Consultant )");
}

// The row of the first line that holds `text`, counted from 1; 0 when none does.
int row_holding(const std::string& screen, const std::string& text) {
    for (int row = 1; row <= 60; ++row) {
        if (text_row(screen, row).find(text) != std::string::npos) return row;
    }
    return 0;
}

// The seconds the printing line gives, or none while it is not shown.
std::optional<int> seconds_shown(const std::string& screen) {
    std::smatch match;
    static const std::regex line("Printing the copy with lp\\.\\.\\. at most (\\d+) s");
    if (!std::regex_search(screen, match, line)) return std::nullopt;
    return std::stoi(match[1]);
}

// A hard copy asked for from a terminal, with an lp that never finishes: the row below the
// closing screen says what is waited for and counts down; whichever way the program is then
// told to end, the page is saved, the user told where, and lp and its helper are gone.
TEST(RunInTerminal, WhileTheSpoolerRunsTheScreenSaysSoAndAnEndingSignalSavesTheCopy) {
    enum class Ending { CtrlC, Terminated, WindowClosed };
    struct Case {
        const char* what;
        Ending ending;
        const char* status;
    };
    const Case cases[] = {
        {"Ctrl-C", Ending::CtrlC, "130"},
        {"SIGTERM", Ending::Terminated, "143"},
        {"the window closed", Ending::WindowClosed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryFolder folder;
        const fs::path dir = folder.path;
        fs::create_directory(dir / "bin");
        std::ofstream(dir / "bin/lp")
            << "#!/bin/sh\ncat > /dev/null\necho $PPID > '" << (dir / "program").string()
            << "'\nsleep 300 & echo $! > '" << (dir / "helper").string() << "'\nexec sleep 300\n";
        fs::permissions(dir / "bin/lp", fs::perms::owner_all);
        std::ofstream(dir / "answers") << "Alex\n" << std::string(100, '\n') << "y\n";

        const std::string prompt = "shell>";
        TmuxSession pane("env PS1='" + prompt + " ' bash --norc --noprofile -i");
        const auto at_prompt = [&](const std::string& text) { return last_row(text) == prompt; };
        ASSERT_TRUE(pane.wait_until(at_prompt)) << pane.text();
        pane.type("cd '" + dir.string() + "'; PATH='" + (dir / "bin").string() + ":'$PATH '" +
                  TALIVORNEXA_BINARY + "' < answers");
        pane.press("Enter");

        std::optional<int> first;
        ASSERT_TRUE(pane.wait_until([&](const std::string& text) {
            return (first = seconds_shown(text)).has_value();
        })) << pane.text();
        const std::string shown = pane.text();
        EXPECT_EQ(row_holding(shown, "Printing the copy"),
                  row_holding(shown, "Special thanks to:") + 1)
            << shown;
        EXPECT_LE(*first, 30);
        ASSERT_TRUE(pane.wait_until([&](const std::string& text) {
            const std::optional<int> now = seconds_shown(text);
            return now && *now < *first;
        })) << pane.text();

        pid_t program = 0;
        std::ifstream(dir / "program") >> program;
        ASSERT_GT(program, 0);
        switch (c.ending) {
            case Ending::CtrlC:
                pane.press("C-c");
                break;
            case Ending::Terminated:
                ASSERT_EQ(::kill(program, SIGTERM), 0);
                break;
            case Ending::WindowClosed:
                pane.kill();
                break;
        }
        if (c.status) {
            ASSERT_TRUE(pane.wait_until(at_prompt)) << pane.text();
            pane.type("echo \"status=$?.\"");
            pane.press("Enter");
            // The line printed, not the one typed.
            ASSERT_TRUE(pane.wait_for("\nstatus=")) << pane.text();
            const std::string after = pane.text();
            EXPECT_NE(after.find("status=" + std::string(c.status) + "."), std::string::npos)
                << after;
            EXPECT_EQ(after.find("Printing the copy"), std::string::npos) << after;
            // The line is longer than the terminal is wide.
            std::string joined = after;
            std::erase(joined, '\n');
            EXPECT_TRUE(std::regex_search(
                joined,
                std::regex("talivornexa: printing with lp was cancelled when the program "
                           "was asked to end; the report was saved in the current folder as "
                           "talivornexa-report-\\d{8}-\\d{6}\\.txt")))
                << after;
        }
        EXPECT_TRUE(process_gone_within(program, std::chrono::seconds(15)));
        const std::vector<fs::path> saved = saved_reports(dir);
        ASSERT_EQ(saved.size(), 1u);
        EXPECT_TRUE(read_file(saved[0]).value_or("").starts_with(RESULTS_HEADER + "Alex\n"));
        pid_t helper = 0;
        std::ifstream(dir / "helper") >> helper;
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(process_gone_within(helper, std::chrono::seconds(15)));
    }
}

}  // namespace
