// However the program ends on a real terminal (tmux), the shell gets the terminal back
// exactly as it was found, with the last screen left where it stands.

#include <signal.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/statement_table.h"
#include "support/program_in_shell.h"

namespace {

struct EndingCase {
    const char* what;
    int signal;  // 0: Ctrl-C typed
    bool during_title;
    std::string status;
};

void expect_each_hands_back(const std::vector<EndingCase>& cases) {
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramInShell run;
        const std::string last_screen =
            c.during_title ? "CREATED BY" : std::string(statement_entry(3).statement_text) + " 7";
        if (c.during_title) {
            ASSERT_TRUE(run.pane().wait_for(last_screen)) << run.seen();
        } else {
            ASSERT_TRUE(run.to_statement_3()) << run.seen();
        }
        if (c.signal == 0) {
            ASSERT_TRUE(run.ctrl_c()) << run.seen();
        } else {
            ASSERT_TRUE(run.signal(c.signal)) << "no pid written";
        }
        EXPECT_EQ(not_handed_back(run, c.status), "");
        EXPECT_NE(run.pane().text().find(last_screen), std::string::npos)
            << "the last screen stays";
    }
}

TEST(HandBack, AnEndingSignalHandsTheTerminalBackAsItWasFound) {
    expect_each_hands_back({
        {"SIGTERM at a statement", SIGTERM, false, "143"},
        {"SIGHUP at a statement", SIGHUP, false, "129"},
        {"Ctrl-C at a statement", 0, false, "130"},
        {"SIGTERM while the title flashes", SIGTERM, true, "143"},
        {"SIGHUP while the title flashes", SIGHUP, true, "129"},
    });
}

// Every other signal whose default action ends the process, faults among them.
TEST(HandBack, EveryOtherSignalThatEndsTheProcessHandsTheTerminalBackToo) {
    expect_each_hands_back({
        {"SIGUSR1 at a statement", SIGUSR1, false, "138"},
        {"SIGUSR2 while the title flashes", SIGUSR2, true, "140"},
        {"SIGALRM at a statement", SIGALRM, false, "142"},
        {"SIGVTALRM while the title flashes", SIGVTALRM, true, "154"},
        {"SIGPROF at a statement", SIGPROF, false, "155"},
        {"SIGXCPU while the title flashes", SIGXCPU, true, "152"},
        {"SIGSYS at a statement", SIGSYS, false, "159"},
        {"SIGTRAP while the title flashes", SIGTRAP, true, "133"},
        {"SIGPWR at a statement", SIGPWR, false, "158"},
        {"SIGIO while the title flashes", SIGIO, true, "157"},
        {"SIGSTKFLT at a statement", SIGSTKFLT, false, "144"},
        {"a real-time signal while the title flashes", SIGRTMIN, true,
         std::to_string(128 + SIGRTMIN)},
    });
}

TEST(HandBack, CtrlDOnAnEmptyReplyEndsTheInput) {
    ProgramInShell run;
    ASSERT_TRUE(run.pane().wait_for("what is your name?")) << run.seen();
    run.pane().press("C-d");
    EXPECT_EQ(not_handed_back(run, "1"), "");
}

TEST(HandBack, ACompleteRunEndsNormally) {
    ProgramInShell run;
    ASSERT_TRUE(run.pane().wait_for("what is your name?")) << run.seen();
    run.pane().type("Ann");
    run.pane().press("Enter");
    for (int statement = 1; statement <= STATEMENT_COUNT; ++statement) {
        run.pane().type("5");
        run.pane().press("Enter");
    }
    ASSERT_TRUE(run.pane().wait_for("(Y/N)?")) << run.seen();
    run.pane().type("n");
    run.pane().press("Enter");
    EXPECT_EQ(not_handed_back(run, "0"), "");
    EXPECT_NE(run.pane().text().find("Thank you for using TALIVORNEXA!!!!"), std::string::npos);
}

}  // namespace
