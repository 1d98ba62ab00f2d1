#include "console/posix/terminal/session.h"

#include "console/platform.h"
#include "support/comes_true.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A pseudo-terminal: the session works on its user end, the test reads what reached
// the other end.
struct Pty {
    Pty() {
        EXPECT_EQ(openpty(&master, &user, nullptr, nullptr, nullptr), 0);
        tcgetattr(user, &original);
    }
    ~Pty() {
        close(master);
        close(user);
    }
    termios now() const {
        termios t{};
        tcgetattr(user, &t);
        return t;
    }
    std::string received() const {
        std::string bytes;
        char buffer[256];
        pollfd p{master, POLLIN, 0};
        while (poll(&p, 1, 0) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
        return bytes;
    }
    bool line_mode_with_echo() const {
        const termios t = now();
        return (t.c_lflag & ICANON) && (t.c_lflag & ECHO) && t.c_iflag == original.c_iflag &&
               t.c_lflag == original.c_lflag;
    }

    int master = -1;
    int user = -1;
    termios original{};
};

bool handler_is_default(int signal) {
    struct sigaction current {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

TEST(TerminalSession, KeysComeOneByOneWithoutEchoAndReleaseGivesTheTerminalBack) {
    Pty pty;
    {
        TerminalSession session(pty.user, pty.user);
        EXPECT_TRUE(session.raw());
        const termios raw = pty.now();
        EXPECT_FALSE(raw.c_lflag & ICANON);
        EXPECT_FALSE(raw.c_lflag & ECHO);
        EXPECT_TRUE(raw.c_lflag & ISIG) << "Ctrl-C and Ctrl-Z still raise their signals";
        EXPECT_EQ(raw.c_cc[VMIN], 1);
        session.release();
        EXPECT_TRUE(pty.line_mode_with_echo());
        EXPECT_TRUE(handler_is_default(SIGINT));
        EXPECT_TRUE(handler_is_default(SIGTSTP));
    }
    EXPECT_TRUE(pty.line_mode_with_echo());
}

extern "C" void noted_elsewhere(int) {}

// Whoever takes over a signal before the session ends keeps it.
TEST(TerminalSession, ReleaseGivesBackOnlyTheHandlersStillItsOwn) {
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    struct sigaction other {};
    other.sa_handler = noted_elsewhere;
    sigemptyset(&other.sa_mask);
    sigaction(SIGTERM, &other, nullptr);
    session.release();
    struct sigaction now {};
    sigaction(SIGTERM, nullptr, &now);
    EXPECT_EQ(now.sa_handler, noted_elsewhere);
    EXPECT_TRUE(handler_is_default(SIGINT));
    ::signal(SIGTERM, SIG_DFL);
}

TEST(TerminalSession, AKeyboardThatIsNoTerminalIsLeftAlone) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    Pty pty;
    TerminalSession session(fds[0], pty.user);
    EXPECT_FALSE(session.raw());
    session.release();
    close(fds[0]);
    close(fds[1]);
}

// A line feed returns the cursor only where the output's own flags say so: not on a pipe,
// nor on a terminal whose flags another program changed meanwhile.
TEST(TerminalSession, ALineFeedReturnsWhereTheOutputsFlagsSaySo) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    {
        TerminalSession session(fds[0], fds[1]);
        EXPECT_FALSE(session.line_feed_returns());
    }
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    EXPECT_TRUE(session.line_feed_returns());
    termios set = pty.now();
    set.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    ASSERT_EQ(tcsetattr(pty.user, TCSANOW, &set), 0);
    EXPECT_FALSE(session.line_feed_returns());
    session.release();
    close(fds[0]);
    close(fds[1]);
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, 0) == 1;
}

// Whatever another program left set, what is drawn reaches the terminal as sent while the
// session lasts (a line feed may still become CR LF), and the flags are as found after;
// also where only the output is a terminal.
TEST(TerminalSession, OutputGoesAsSentAndItsFlagsComeBackAsFound) {
    const tcflag_t changing =
        OCRNL | ONOCR | ONLRET | OLCUC | OFILL | TABDLY | NLDLY | CRDLY | BSDLY | VTDLY | FFDLY;
    for (const tcflag_t found :
         {tcflag_t{OPOST | OCRNL}, tcflag_t{OPOST | ONLCR | OLCUC},
          tcflag_t{OPOST | ONOCR | ONLRET | TAB3 | NL1 | CR3 | OFILL}, tcflag_t{BS1 | VT1 | FF1}}) {
        for (const bool keyboard_is_terminal : {true, false}) {
            SCOPED_TRACE(std::to_string(found) + (keyboard_is_terminal ? " typed" : " piped"));
            Pty pty;
            termios set = pty.original;
            set.c_oflag = found;
            ASSERT_EQ(tcsetattr(pty.user, TCSANOW, &set), 0);
            int fds[2];
            ASSERT_EQ(pipe(fds), 0);
            {
                TerminalSession session(keyboard_is_terminal ? pty.user : fds[0], pty.user);
                EXPECT_EQ(pty.now().c_oflag & changing, 0u);
                EXPECT_EQ(pty.now().c_oflag & (OPOST | ONLCR), tcflag_t{OPOST | ONLCR});
                EXPECT_TRUE(session.line_feed_returns());
            }
            EXPECT_EQ(pty.now().c_oflag, found);
            close(fds[0]);
            close(fds[1]);
        }
    }
}

// The terminal's handlers stay for what follows it: a request that came while the screen
// was drawn is kept, and from its release on the wake-up pipe rings for requests alone.
TEST(TerminalSession, EndRequestsTakeOverTheSameHandlersWithNothingLostBetween) {
    Pty pty;
    {
        std::optional<TerminalSession> session(std::in_place, pty.user, pty.user);
        EndRequests requests;
        std::raise(SIGWINCH);
        EXPECT_TRUE(readable(requests.fd()));
        session.reset();
        EXPECT_FALSE(readable(requests.fd())) << "a resize is no request to end";
        EXPECT_FALSE(handler_is_default(SIGTERM));
        EXPECT_TRUE(handler_is_default(SIGWINCH));
    }
    EXPECT_TRUE(handler_is_default(SIGTERM));
    {
        std::optional<TerminalSession> session(std::in_place, pty.user, pty.user);
        EndRequests requests;
        std::raise(SIGTERM);
        session.reset();
        EXPECT_EQ(requests.signal(), SIGTERM);
        EXPECT_TRUE(readable(requests.fd()));
    }
}

TEST(TerminalSession, SizeIsTheTerminalsOrTheScreensWhenItReportsNone) {
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 100;
    ioctl(pty.user, TIOCSWINSZ, &size);
    EXPECT_EQ(session.size(), (TerminalSize{30, 100}));
    size.ws_row = size.ws_col = 0;
    ioctl(pty.user, TIOCSWINSZ, &size);
    EXPECT_EQ(session.size(), (TerminalSize{25, 80}));
}

TEST(TerminalSession, SignalsBecomeEventsAndRingTheWakeUpPipe) {
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    EXPECT_FALSE(session.take_events().any());
    std::raise(SIGWINCH);
    pollfd wake{session.wake_fd(), POLLIN, 0};
    EXPECT_EQ(poll(&wake, 1, 0), 1);
    EXPECT_TRUE(session.take_events().resized);
    EXPECT_FALSE(session.take_events().resized) << "taken once";
    tcsetattr(pty.user, TCSANOW, &pty.original);  // the shell's settings, while stopped
    std::raise(SIGCONT);
    EXPECT_TRUE(session.take_events().resumed);
    EXPECT_FALSE(pty.now().c_lflag & ICANON) << "raw again once continued";
    std::raise(SIGTERM);
    EXPECT_EQ(session.take_events().ending_signal, SIGTERM);
    EXPECT_EQ(session.take_events().ending_signal, SIGTERM) << "an ending stays noted";
    session.release();
}

// Whether thread `tid` of this process is blocked in poll, as the kernel shows it.
bool blocked_in_poll(pid_t tid) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    syscall >> number;
#ifdef SYS_poll
    if (number == SYS_poll) return true;
#endif
    return number == SYS_ppoll;
}

// Runs `action` once the session's wait is blocked in poll; says whether it ever was.
bool wait_ended_by(TerminalSession& session, const std::function<void()>& action) {
    const pid_t waiting = gettid();
    bool was_blocked = false;
    std::thread later([&] {
        was_blocked = comes_true([&] { return blocked_in_poll(waiting); }, std::chrono::seconds(20),
                                 std::chrono::milliseconds(1));
        action();
    });
    session.wait(std::chrono::hours(1));  // a hang here is the failure
    later.join();
    return was_blocked;
}

TEST(TerminalSession, AWaitEndsWhenASignalArrives) {
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    EXPECT_TRUE(wait_ended_by(session, [] { kill(getpid(), SIGWINCH); }))
        << "the wait did not wait";
    EXPECT_TRUE(session.take_events().resized);
    session.release();
}

// So that a pause can answer a key (Ctrl-L) as soon as it is typed.
TEST(TerminalSession, AWaitEndsWhenAKeyIsTyped) {
    Pty pty;
    TerminalSession session(pty.user, pty.user);
    EXPECT_TRUE(wait_ended_by(session, [&] { EXPECT_EQ(write(pty.master, "\x0c", 1), 1); }))
        << "the wait did not wait";
    EXPECT_FALSE(session.take_events().any());
    session.release();
}

// However the process dies with the session open, the terminal gets its leave bytes
// and its settings from before back. The terminal is the process's standard input and
// output, as a program started from a shell has it.
class DyingSession : public testing::Test {
  protected:
    // In the dying child only.
    void start() {
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (dup2(pty.user, STDIN_FILENO) < 0 || dup2(pty.user, STDOUT_FILENO) < 0) _exit(100);
        // Never deleted: the process dies.
        session = new TerminalSession(STDIN_FILENO, STDOUT_FILENO);
        session->set_leave_bytes("<left>");
        // A session that did not go raw would leave nothing to restore; the death
        // expectation fails on this status.
        if (!session->raw() || (pty.now().c_lflag & (ICANON | ECHO))) _exit(101);
    }
    void expect_handed_back() const {
        const termios now = pty.now();
        EXPECT_TRUE(now.c_lflag & ECHO);
        EXPECT_TRUE(now.c_lflag & ICANON);
        EXPECT_EQ(now.c_iflag, pty.original.c_iflag);
        EXPECT_EQ(now.c_oflag, pty.original.c_oflag);
        EXPECT_EQ(now.c_cflag, pty.original.c_cflag);
        EXPECT_EQ(now.c_lflag, pty.original.c_lflag);
        EXPECT_EQ(std::memcmp(now.c_cc, pty.original.c_cc, sizeof now.c_cc), 0);
        EXPECT_NE(pty.received().find("<left>"), std::string::npos);
    }

    Pty pty;
    TerminalSession* session = nullptr;
};

// An exception that nothing catches ends in std::terminate.
void throw_out() noexcept(false) {
    throw std::runtime_error("unexpected");
}
void escape() noexcept {
    throw_out();
}

TEST_F(DyingSession, OnAnUncaughtException) {
    EXPECT_DEATH(
        {
            start();
            escape();
        },
        "unexpected");
    expect_handed_back();
}

TEST_F(DyingSession, OnExit) {
    EXPECT_EXIT(
        {
            start();
            std::exit(3);
        },
        testing::ExitedWithCode(3), "");
    expect_handed_back();
}

TEST_F(DyingSession, OnAnyFatalSignal) {
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGSYS, SIGTRAP}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(
            {
                start();
                std::raise(signal);
            },
            testing::KilledBySignal(signal), "");
        expect_handed_back();
    }
}

// A terminal that takes nothing (its output stopped, as a stalled connection or XOFF
// leaves it) does not turn a crash into a hang: the process gives up on the leave bytes
// within its bounded wait, gets the settings back and dies.
TEST_F(DyingSession, OnAFaultWhileTheTerminalTakesNothing) {
    for (const int signal : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(strsignal(signal));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            start();
            tcflow(STDOUT_FILENO, TCOOFF);
            std::raise(signal);
            _exit(0);
        }
        int status = 0;
        const bool ended = comes_true([&] { return waitpid(child, &status, WNOHANG) == child; },
                                      std::chrono::seconds(10));
        if (!ended) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "still alive 10 s later";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        tcflow(pty.user, TCOON);
        const termios now = pty.now();
        EXPECT_EQ(now.c_lflag, pty.original.c_lflag);
        EXPECT_EQ(now.c_iflag, pty.original.c_iflag);
        EXPECT_EQ(now.c_oflag, pty.original.c_oflag);
    }
}

TEST_F(DyingSession, OnASecondEndingSignalWhileTheFirstIsUnanswered) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGXCPU, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
        SCOPED_TRACE(strsignal(signal));
        EXPECT_EXIT(
            {
                start();
                std::raise(signal);
                std::raise(signal);
                std::_Exit(0);
            },
            testing::KilledBySignal(signal), "");
        expect_handed_back();
    }
}

}  // namespace
