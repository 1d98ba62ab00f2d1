// However the program ends on a real terminal (tmux), the shell gets the terminal back
// exactly as it was found, with the last screen left where it stands.

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "content/statement_table.h"
#include "support/comes_true.h"
#include "support/process_state.h"
#include "support/program_in_shell.h"
#include "support/program_sandbox.h"
#include "support/pty_program.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// How long a test looks for what it waits for.
constexpr milliseconds LOOK_LIMIT{20000};

std::string proc_path(pid_t pid, const std::string& name) {
    return "/proc/" + std::to_string(pid) + "/" + name;
}

// Whether `signal` is still waiting to be taken by process `pid`.
bool signal_pending(pid_t pid, int signal) {
    std::ifstream status(proc_path(pid, "status"));
    for (std::string line; std::getline(status, line);) {
        if (!line.starts_with("ShdPnd:") && !line.starts_with("SigPnd:")) continue;
        const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
        if ((mask >> (signal - 1)) & 1) return true;
    }
    return false;
}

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

// Types the name, the 100 statements and `copy` for the hard copy question.
void type_whole_run(const ProgramInShell& run, const std::string& copy) {
    run.pane().type("Ann");
    run.pane().press("Enter");
    for (int statement = 1; statement <= STATEMENT_COUNT; ++statement) {
        run.pane().type("5");
        run.pane().press("Enter");
    }
    ASSERT_TRUE(run.pane().wait_for("(Y/N)?")) << run.seen();
    run.pane().type(copy);
    run.pane().press("Enter");
}

TEST(HandBack, ACompleteRunEndsNormally) {
    ProgramInShell run;
    ASSERT_TRUE(run.pane().wait_for("what is your name?")) << run.seen();
    ASSERT_NO_FATAL_FAILURE(type_whole_run(run, "n"));
    EXPECT_EQ(not_handed_back(run, "0"), "");
    EXPECT_NE(run.pane().text().find("Thank you for using TALIVORNEXA!!!!"), std::string::npos);
}

// Typed at the terminal with the screens' lines going to a reader that has stopped
// reading, and a copy asked for: once the terminal is given back, the program waits to
// write the lines; SIGTERM ends that wait, and the program saves the copy and ends by it.
TEST(HandBack, ASignalEndsTheWaitForAReaderThatStoppedAndTheCopyIsStillSaved) {
    const TemporaryFolder folder;
    const fs::path dir = folder.path;
    fs::create_directory(dir / "bin");
    std::ofstream(dir / "bin/lp") << "#!/bin/sh\ncat > '" << (dir / "printed").string() << "'\n";
    fs::permissions(dir / "bin/lp", fs::perms::owner_all);
    const std::string fifo = (dir / "lines").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader holds its end and never reads; the pipe is full before the program comes.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(filler, 0);
        const std::string block(4096, 'x');
        while (write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
    }

    ProgramInShell run({}, "cd '" + dir.string() + "'; PATH='" + (dir / "bin").string() + ":'$PATH",
                       "> \"" + fifo + "\"");
    ASSERT_TRUE(run.pane().wait_for("what is your name?")) << run.seen();
    ASSERT_NO_FATAL_FAILURE(type_whole_run(run, "y"));
    const pid_t program = run.pid();
    ASSERT_GT(program, 0);
    // The closing screen is up and the terminal given back; only the lines are left.
    ASSERT_TRUE(comes_true(
        [&] {
            return run.pane().text().find("Thank you for using") != std::string::npos &&
                   run.pane().cursor_visible() && process_state(program) == 'S';
        },
        LOOK_LIMIT))
        << run.seen();
    ASSERT_EQ(kill(program, SIGTERM), 0);
    EXPECT_EQ(not_handed_back(run, "143"), "");
    // Asked to end, the program does not wait for the spooler: the copy is saved.
    const std::vector<fs::path> saved = saved_reports(dir);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_NE(read_file(saved[0]).value_or("").find("Value test results for: Ann"),
              std::string::npos);
    close(reader);
}

// Ctrl-C twice while the closing screen waits for a terminal that takes nothing (a stalled
// connection): the second ends the program at once, and the terminal gets its settings
// back, and the bytes that undo the drawing's modes once it takes them again.
TEST(HandBack, TwoSignalsWhileTheLastWriteWaitsStillGiveTheTerminalBack) {
    const TemporaryFolder no_programs;
    PtyProgram program({TALIVORNEXA_BINARY},
                       {"PATH=" + no_programs.path.string(), "TERM=xterm-256color"}, 25, 80);
    const termios found = program.settings();
    std::vector<std::string> replies = typed_replies(whole_run_replies());
    const std::vector<Screen> screens = model_screens(replies);
    replies.pop_back();
    ASSERT_EQ(type_at_prompts(program, 25, 80, replies, screens, milliseconds(10000)).failure, "");
    ASSERT_TRUE(program.wait_until(
        [&] { return program.output().find("(Y/N)?") != std::string::npos; }, milliseconds(10000)));
    const std::size_t before_echo = program.output().size();
    program.type("n");
    ASSERT_TRUE(program.wait_until([&] { return program.output().size() > before_echo; },
                                   milliseconds(10000)));

    const std::size_t stalled_at = program.output().size();
    program.suspend_output();
    program.type("\r");
    const auto writing = [&] { return asleep_writing(program.pid(), STDOUT_FILENO); };
    ASSERT_TRUE(comes_true(writing, LOOK_LIMIT)) << "the last write never waited";
    ASSERT_EQ(kill(program.pid(), SIGINT), 0);
    ASSERT_TRUE(comes_true([&] { return !signal_pending(program.pid(), SIGINT) && writing(); },
                           LOOK_LIMIT));
    ASSERT_EQ(kill(program.pid(), SIGINT), 0);
    program.resume_output();

    EXPECT_EQ(program.wait_exit(milliseconds(20000)), -1);
    EXPECT_EQ(program.ended_by(), SIGINT);
    const termios now = program.settings();
    EXPECT_EQ(now.c_lflag, found.c_lflag);
    EXPECT_EQ(now.c_iflag, found.c_iflag);
    EXPECT_EQ(now.c_oflag, found.c_oflag);
    const std::string& out = program.output();
    // What the restore sends once the terminal takes bytes again: line wrap back on.
    EXPECT_NE(out.find("\x1b[?7h", stalled_at), std::string::npos) << out.substr(stalled_at);
}

// The sanitizers' options of this test's own run passed on, so that a sanitized program
// leaves its faults to its own handlers as the test run asks.
std::vector<std::string> with_sanitizer_options(std::vector<std::string> env) {
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
    }
    return env;
}

// A terminal that stops taking output (frozen, or a connection that stalled: here a pty
// whose other end is no longer read, once Ctrl-L has asked for more redraws than it holds)
// never holds an ending: the first ending signal ends the program within a second or so, a
// fault kills it and Ctrl-Z stops it, and the terminal's settings come back either way.
// Started by a shell with job control, as Ctrl-Z needs, which says nothing on the terminal
// and stays while the program is stopped.
TEST(HandBack, ATerminalThatTakesNothingHoldsNoEndingNorAFaultNorCtrlZ) {
    struct Case {
        const char* what;
        int signal;
        bool stops;
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, false}, {"SIGINT", SIGINT, false},   {"SIGHUP", SIGHUP, false},
        {"SIGSEGV", SIGSEGV, false}, {"SIGABRT", SIGABRT, false}, {"Ctrl-Z", SIGTSTP, true},
    };
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryFolder no_programs;
        PtyProgram shell(
            {"/bin/sh", "-c",
             "exec 2>/dev/null; set -m; \"$P\"; s=$?; [ $s -ne " + std::to_string(128 + SIGTSTP) +
                 " ] || /bin/sleep 60; exit $s"},
            with_sanitizer_options({"PATH=" + no_programs.path.string(), "TERM=xterm-256color",
                                    "P=" + std::string(TALIVORNEXA_BINARY)}),
            25, 80);
        const termios found = shell.settings();
        ASSERT_TRUE(shell.wait_until(
            [&] { return shell.output().find("what is your name?") != std::string::npos; },
            milliseconds(10000)));
        pid_t program = 0;
        std::ifstream(
            proc_path(shell.pid(), "task/" + std::to_string(shell.pid()) + "/children")) >>
            program;
        ASSERT_GT(program, 0);
        // From here on nothing is read; each Ctrl-L draws the whole screen again.
        const auto writing = [&] { return asleep_writing(program, STDOUT_FILENO); };
        for (int typed = 0; typed < 100 && !comes_true(writing, milliseconds(50)); ++typed)
            shell.type(std::string(50, '\x0c'));
        ASSERT_TRUE(writing()) << "the terminal never filled";
        ASSERT_EQ(kill(program, c.signal), 0);
        if (c.stops) {
            EXPECT_TRUE(
                comes_true([&] { return process_state(program) == 'T'; }, milliseconds(5000)))
                << "not stopped 5 s later";
        } else {
            // The shell passes a job's death by SIGINT on by dying of it too.
            const int status = shell.wait_exit_unread(milliseconds(5000));
            EXPECT_TRUE(status == 128 + c.signal || shell.ended_by() == c.signal)
                << "not ended by the signal within 5 s: " << status;
        }
        const termios now = shell.settings();
        EXPECT_EQ(now.c_lflag, found.c_lflag);
        EXPECT_EQ(now.c_iflag, found.c_iflag);
        EXPECT_EQ(now.c_oflag, found.c_oflag);
    }
}

// A terminal left with output flags that move or change what is written (by another
// program, or stty): while the program draws, every screen is its own all the same, and the
// flags are as they were once it has ended.
TEST(HandBack, OutputFlagsLeftOnTheTerminalChangeNothingDrawnAndComeBack) {
    const std::vector<std::string>& whole = whole_run_replies();
    const std::vector<std::string> replies = typed_replies({whole.begin(), whole.begin() + 5});
    std::vector<Screen> screens;
    for (std::size_t k = 0; k <= replies.size(); ++k)
        screens.push_back(model_screen_after({replies.begin(), replies.begin() + k}));
    for (const char* flags : {"ocrnl", "olcuc"}) {
        SCOPED_TRACE(flags);
        const TemporaryFolder folder;
        const std::string before = (folder.path / "before").string();
        const std::string after = (folder.path / "after").string();
        PtyProgram program({"/bin/sh", "-c",
                            std::string("stty ") + flags + " && stty -g > \"$B\" && \"$P\"; " +
                                "stty -g > \"$A\""},
                           {"PATH=/usr/bin:/bin", "TERM=xterm-256color",
                            "P=" + std::string(TALIVORNEXA_BINARY), "B=" + before, "A=" + after},
                           25, 80);
        const TypedRun run =
            type_at_prompts(program, 25, 80, replies, screens, milliseconds(10000));
        ASSERT_EQ(run.failure, "");
        VtermTerminal terminal(25, 80);
        std::size_t fed = 0;
        for (std::size_t k = 0; k < run.checkpoints.size(); ++k) {
            terminal.feed(std::string_view(program.output()).substr(fed, run.checkpoints[k] - fed));
            fed = run.checkpoints[k];
            EXPECT_EQ(terminal_differs(terminal, screens[k], true), "") << "at prompt " << k;
        }
        program.type("\x04");  // Ctrl-D at the next prompt ends the input
        EXPECT_EQ(program.wait_exit(milliseconds(20000)), 0);
        const std::string saved = read_file(before).value_or("before");
        EXPECT_EQ(read_file(after).value_or("after"), saved);
    }
}

}  // namespace
