/*
 * Runs real commands through run_process and checks how each one ended, what was kept of its
 * output, how much input it left unread and whether any process stayed behind. Most tests go
 * through run_shell, which fills in a time limit and a grace period; those that need another
 * program or a cancel descriptor call run_process directly. Several tests change state that
 * belongs to the whole test process, such as signal handlers, the signal mask, the interval timer
 * and the descriptor limit. They put it back before checking the result, so a failed check cannot
 * upset later tests.
 */
#include "console/posix/spool/process.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process_gone.h"
#include "support/temporary_folder.h"

namespace {

using namespace std::chrono_literals;
using End = ProcessResult::End;

// The input is only viewed, not owned, so the caller's string must outlive the call. A temporary
// such as big_input() does, since it lives to the end of the calling expression.
ProcessResult run_shell(const std::string& script, std::string_view input = {},
                        std::chrono::milliseconds timeout = 10s,
                        std::chrono::milliseconds grace = 1s) {
    return run_process({"/bin/sh", {"sh", "-c", script}, input, timeout, grace});
}

// True when no child of ours is left, not even one waiting to be reaped.
bool no_children_left() {
    // With WNOHANG, waitpid returns 0 while a child still runs and a pid when it has just reaped
    // one. Only -1 with ECHILD proves there is none. A waiting zombie is reaped by this very call,
    // so a second call could answer differently.
    return ::waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

std::string big_input() {
    std::string text;
    // Numbered lines make each stretch of the text different, so lost, doubled or reordered bytes
    // show up when it is compared.
    for (int i = 0; text.size() < 3 * KEPT_OUTPUT; ++i)
        text += std::to_string(i) + '\n';
    return text;
}

TEST(SpoolProcess, FeedsInputAndKeepsTheTwoOutputsApart) {
    const ProcessResult r = run_shell("cat; echo oops >&2; exit 4", "abc\n");
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "abc\n");
    EXPECT_EQ(r.err, "oops\n");
}

TEST(SpoolProcess, MuchInputAndOutputAtOnceDoNotDeadlockAndOutputIsCapped) {
    const std::string input = big_input();
    // cat writes while it is still being fed. If all the input were sent before any output was
    // read, both pipes would fill and each side would wait for the other.
    const ProcessResult r = run_process({"/bin/cat", {"cat"}, input, 10s});
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, input.substr(0, KEPT_OUTPUT));
}

TEST(SpoolProcess, ACommandThatStopsReadingEarlyDoesNotEndUs) {
    struct sigaction before {};
    ::sigaction(SIGPIPE, nullptr, &before);

    // The shell closes its input but lives on for 0.2 s, so writes meet a pipe without a reader.
    // That raises SIGPIPE, whose default action would end the test process.
    const ProcessResult r = run_shell("exec 0<&-; sleep 0.2; exit 3", big_input());
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.status, 3);

    struct sigaction after {};
    ::sigaction(SIGPIPE, nullptr, &after);
    // Whatever the run does to survive SIGPIPE, the caller's own handling must be the same
    // afterwards.
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}

// What it never read, whether still unsent or left in the pipe when it ended.
TEST(SpoolProcess, CountsTheInputTheCommandLeftUnread) {
    struct Case {
        const char* script;
        std::string input;
        std::size_t unread;
    };
    // Small enough to fit in a pipe whole, so it can be sent in full although the command reads
    // little or none of it.
    const std::string page(397, 'x');
    const std::string big = big_input();
    // head takes 10 of the 397 bytes, which leaves 387 whatever the exit status. With the big
    // input the remainder is partly in the pipe and partly unsent, and both parts count.
    const Case cases[] = {
        {"cat >/dev/null", page, 0},
        {"head -c 10 >/dev/null", page, page.size() - 10},
        {"head -c 10 >/dev/null; exit 3", page, page.size() - 10},
        {"exit 0", page, page.size()},
        {"head -c 10 >/dev/null; exec 0<&-; echo closed", big, big.size() - 10},
        {"cat >/dev/null", big, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        const ProcessResult r = run_shell(c.script, c.input);
        EXPECT_EQ(r.end, End::Exited);
        EXPECT_EQ(r.input_unread, c.unread);
    }
}

TEST(SpoolProcess, TheCommandGetsOnlyItsThreeStandardStreams) {
    const int stray = ::open("/dev/null", O_RDONLY);  // inheritable on purpose
    ASSERT_GE(stray, 0);
    // A descriptor that leaked into the command would add a line of its own to this listing.
    const ProcessResult r = run_process({"/bin/ls", {"ls", "/proc/self/fd"}, {}, 10s});
    ::close(stray);
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.out, "0\n1\n2\n3\n");  // 3 is ls's own listing of the folder
}

TEST(SpoolProcess, TheCommandGetsDefaultSignalHandlingWhateverOursIs) {
    for (const int sig : {SIGTERM, SIGPIPE, SIGINT}) {
        SCOPED_TRACE(sig);
        struct sigaction ignore {
        }, saved{};
        // Ignored signals stay ignored and blocked ones stay blocked across exec, so both must be
        // undone for the command or it would start deaf to this signal.
        ignore.sa_handler = SIG_IGN;
        ::sigaction(sig, &ignore, &saved);
        sigset_t block, old;
        sigemptyset(&block);
        sigaddset(&block, sig);
        ::sigprocmask(SIG_BLOCK, &block, &old);

        // The shell signals itself. If the signal were still ignored or blocked, it would go on to
        // exit 0 and the end would be Exited.
        const ProcessResult r = run_shell("kill -" + std::to_string(sig) + " $$; exit 0");

        ::sigprocmask(SIG_SETMASK, &old, nullptr);
        ::sigaction(sig, &saved, nullptr);
        EXPECT_EQ(r.end, End::Signalled);
        EXPECT_EQ(r.status, sig);
    }
}

// Each of the command's own children writes its pid on a line of standard output.
void expect_children_gone(const ProcessResult& r, std::size_t children) {
    // A background process of the shell is not our direct child, so waitpid says nothing about it
    // and it has to be looked up by pid.
    std::istringstream lines(r.out);
    std::size_t seen = 0;
    for (pid_t pid = 0; lines >> pid; ++seen)
        EXPECT_TRUE(process_gone_within(pid, 10s)) << "child " << pid << " left behind";
    // Reading stops at the first word that is not a number. Comparing the count keeps empty or
    // garbled output from passing unnoticed.
    EXPECT_EQ(seen, children) << r.out;
}

TEST(SpoolProcess, ACommandPastItsTimeIsEndedAndReapedWithAllItStarted) {
    struct Case {
        const char* what;
        const char* script;
        std::size_t children;
    };
    // exec turns the shell itself into the sleep, so those rows have no extra child. The rows that
    // trap TERM cannot be ended by SIGTERM, so they need a signal that cannot be ignored. In the
    // last row the inner shell exits at once and leaves its sleep orphaned.
    const Case cases[] = {
        {"ends on SIGTERM", "exec sleep 30", 0},
        {"ignores SIGTERM", "trap '' TERM; while :; do sleep 0.05; done", 0},
        {"leaves a child", "sleep 30 & echo $!; exec sleep 30", 1},
        {"leaves a child that ignores SIGTERM", "(trap '' TERM; exec sleep 30) & echo $!; wait", 1},
        {"leaves a grandchild", "sh -c 'sleep 30 & echo $!' & sleep 0.05; exec sleep 30", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProcessResult r = run_shell(c.script, {}, 300ms, 200ms);
        EXPECT_EQ(r.end, End::TimedOut);
        EXPECT_TRUE(no_children_left());
        expect_children_gone(r, c.children);
    }
}

TEST(SpoolProcess, ACancelStopsTheCommandAndAllItStartedOrKeepsItFromStarting) {
    TemporaryFolder folder;
    const std::string started = (folder.path / "started").string();
    for (const bool before_start : {false, true}) {
        SCOPED_TRACE(before_start ? "cancelled before it starts" : "cancelled while it runs");
        std::filesystem::remove(started);
        int cancel[2];
        ASSERT_EQ(::pipe(cancel), 0);
        // A byte already in the pipe makes the cancel descriptor readable before the command is
        // started.
        if (before_start) {
            ASSERT_EQ(::write(cancel[1], "x", 1), 1);
        }
        std::vector<std::chrono::milliseconds> told;
        ProcessRun run{"/bin/sh",
                       {"sh", "-c", "sleep 30 & echo $!; touch '" + started + "'; exec sleep 30"},
                       {},
                       30s};
        run.cancel_fd = cancel[0];
        run.waiting = [&](std::chrono::milliseconds left) {
            told.push_back(left);
            // The script echoes the child's pid before it touches the file, so once the file
            // exists the pid has been written. Waiting for a second call gives at least two times
            // to compare.
            if (std::filesystem::exists(started) && told.size() > 1) {
                [[maybe_unused]] const ssize_t n = ::write(cancel[1], "x", 1);
            }
        };
        const ProcessResult r = run_process(run);
        ::close(cancel[0]);
        ::close(cancel[1]);

        EXPECT_EQ(r.end, End::Cancelled);
        EXPECT_TRUE(no_children_left());
        EXPECT_EQ(std::filesystem::exists(started), !before_start);
        expect_children_gone(r, before_start ? 0 : 1);
        // Read backwards, the times must not fall; equal neighbours are allowed.
        EXPECT_TRUE(std::is_sorted(told.rbegin(), told.rend())) << "the time left only shrinks";
        if (!told.empty()) {
            // The first time told lies above 20 s and at most at the 30 s limit, which leaves room
            // for a slow start.
            EXPECT_LE(told.front(), 30s);
            EXPECT_GT(told.front(), 20s);
        }
        EXPECT_EQ(told.empty(), before_start);
    }
}

TEST(SpoolProcess, OutputPipesLeftToADescendantDoNotKeepUsWaiting) {
    // The background sleep keeps the pipes open long after the shell has exited.
    const ProcessResult r = run_shell("echo done; sleep 3 & exit 0", {}, 1500ms);
    // The sleep of 3 s outlasts the limit of 1.5 s, so waiting for the pipes to close would have
    // given TimedOut.
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.out, "done\n");
    EXPECT_TRUE(no_children_left());
}

TEST(SpoolProcess, AMissingProgramIsNotStarted) {
    const ProcessResult r = run_process({"/nonexistent/lp", {"lp"}, "x", 10s});
    EXPECT_EQ(r.end, End::NotStarted);
    // The errno of the failed start is handed back, so a missing program is not mistaken for one
    // that ran and exited with an error.
    EXPECT_EQ(r.error, ENOENT);
}

extern "C" void count_alarm(int) {}

TEST(SpoolProcess, SignalsArrivingMeanwhileLoseNothing) {
    struct sigaction alarm {
    }, saved{};
    alarm.sa_handler = count_alarm;  // no SA_RESTART: every wait is cut short
    sigemptyset(&alarm.sa_mask);
    ::sigaction(SIGALRM, &alarm, &saved);
    // The first signal comes after 1000 microseconds and then one every 1000, so the 0.2 s sleep
    // alone sees up to about 200 of them.
    const itimerval every_ms{{0, 1000}, {0, 1000}};
    ::setitimer(ITIMER_REAL, &every_ms, nullptr);

    const std::string input = big_input();
    const ProcessResult r = run_shell("sleep 0.2; cat", input);

    // The timer stops before the old handler returns, because a late SIGALRM under the default
    // action would end the test process.
    const itimerval off{};
    ::setitimer(ITIMER_REAL, &off, nullptr);
    ::sigaction(SIGALRM, &saved, nullptr);
    EXPECT_EQ(r.end, End::Exited);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, input.substr(0, KEPT_OUTPUT));
}

// A signal handler gets no argument of ours, so the limit is passed through this global. It must
// be filled before the timer is armed.
rlimit saved_files_limit{};

// Leaves no room for poll's three descriptors: every later poll fails with EINVAL.
extern "C" void cut_files_limit(int) {
    rlimit tiny = saved_files_limit;
    // Only the soft limit drops. The hard one stays as it was, so the test can raise the soft
    // limit again without privileges.
    tiny.rlim_cur = 2;
    ::setrlimit(RLIMIT_NOFILE, &tiny);
}

TEST(SpoolProcess, AWaitThatFailsStopsTheCommandAtOnceInsteadOfAtItsTime) {
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_files_limit), 0);
    struct sigaction cut {
    }, saved{};
    cut.sa_handler = cut_files_limit;
    sigemptyset(&cut.sa_mask);
    ::sigaction(SIGALRM, &cut, &saved);
    // A zero interval makes the timer fire once, after 100000 microseconds, when the wait should
    // be under way.
    const itimerval soon{{0, 0}, {0, 100000}};
    ::setitimer(ITIMER_REAL, &soon, nullptr);

    // Waiting on would end it only at its time limit, as TimedOut.
    const ProcessResult r = run_shell("exec sleep 30", {}, 30s, 200ms);

    ::setrlimit(RLIMIT_NOFILE, &saved_files_limit);
    ::sigaction(SIGALRM, &saved, nullptr);
    EXPECT_EQ(r.end, End::Unwatched);
    EXPECT_EQ(r.error, EINVAL);
    // Even when the wait itself fails, the command must be ended and reaped.
    EXPECT_TRUE(no_children_left());
}

}  // namespace
