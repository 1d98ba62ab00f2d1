#include "console/posix/terminal/signals.h"

#include "console/posix/ending_signals.h"
#include "console/posix/fd_io.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <setjmp.h>
#include <unistd.h>

namespace terminal_signals {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "flags are set from signal handlers");

// Noted besides the ending requests: they change what the terminal shows.
constexpr std::array<int, 3> JOB_CONTROL = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr auto& FATAL = ending_signals::FAULTS;

constexpr int RESTORE_WAIT_MS = 1000;
// Once the process is asked to end, how long a write waits for its descriptor to take more.
constexpr int ENDING_WAIT_MS = 1000;

std::atomic<int> ending{0};
// From answer_all() on, a second request is only noted.
std::atomic<int> answering{0};
// A write that gives way is under way: an ending signal jumps back out of it.
std::atomic<int> giving_way{0};
sigjmp_buf give_way_point;
// Who needs the ending signals caught: the terminal session, EndRequests.
int holders = 0;
std::atomic<int> stop_flag{0};
std::atomic<int> continued{0};
std::atomic<int> resized{0};
int wake_read = -1;
int wake_write = -1;

// Written by the program, read by a handler: the handler always finds a complete copy,
// since the program fills the one not in use before switching.
struct RestoreBytes {
    std::array<std::array<char, 256>, 2> bytes{};
    std::array<std::size_t, 2> length{};
    std::atomic<int> current{0};
};
RestoreBytes restore_bytes;
std::atomic<int> armed{0};
int restore_out = -1;
int restore_tty = -1;
termios restore_termios{};

std::array<struct sigaction, FATAL.size()> previous_fatal{};
std::terminate_handler previous_terminate = nullptr;
bool hooks_installed = false;

void ring() {
    if (wake_write < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wake_write, &byte, 1);  // full pipe: already rung
}

void end_at_once(int signal) {
    emergency_restore();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A second one while the first is still waiting to be seen, where the program neither
// waits in a write that gives way nor answers every request: it is stuck somewhere, so
// end now.
void note_ending(int signal) {
    int none = 0;
    if (ending.compare_exchange_strong(none, signal)) return;
    if (giving_way.load() == 0 && answering.load() == 0) end_at_once(signal);
}

void on_signal(int signal) {
    const int saved_errno = errno;
    bool ends = false;
    switch (signal) {
        case SIGTSTP:
            stop_flag = 1;
            break;
        case SIGCONT:
            continued = 1;
            break;
        case SIGWINCH:
            resized = 1;
            break;
        default:
            note_ending(signal);
            ends = true;
            break;
    }
    ring();
    errno = saved_errno;
    if (ends && giving_way.exchange(0) != 0) siglongjmp(give_way_point, 1);
}

void on_fatal(int signal) {
    emergency_restore();
    for (std::size_t i = 0; i < FATAL.size(); ++i) {
        if (FATAL[i] == signal) sigaction(signal, &previous_fatal[i], nullptr);
    }
    ::raise(signal);
}

void on_terminate() {
    emergency_restore();
    if (previous_terminate) previous_terminate();
    std::abort();
}

void at_exit() {
    emergency_restore();
}

// Once for the process: they only act while armed.
void install_hooks() {
    if (hooks_installed) return;
    hooks_installed = true;
    for (std::size_t i = 0; i < FATAL.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = on_fatal;
        sigemptyset(&action.sa_mask);
        sigaction(FATAL[i], &action, &previous_fatal[i]);
    }
    previous_terminate = std::set_terminate(on_terminate);
    std::atexit(at_exit);
}

template <typename Signals>
void catch_each(const Signals& signals) {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocking read must return so the program can look.
    for (const int signal : signals)
        sigaction(signal, &action, nullptr);
}

// Only what is still ours: a handler someone else has put in since stays.
template <typename Signals>
void give_back_each(const Signals& signals) {
    for (const int signal : signals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == on_signal)
            ::signal(signal, SIG_DFL);
    }
}

// Writes what `fd` takes, waiting at most ENDING_WAIT_MS each time it takes nothing.
Written write_while_taken(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        pollfd writable{fd, POLLOUT, 0};
        const int ready = ::poll(&writable, 1, ENDING_WAIT_MS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return Written::Failed;
        if (ready == 0) return Written::GaveWay;
        // Ready or broken, which the write then says. No more than a pipe takes at once
        // once it says it takes any.
        const ssize_t n = ::write(fd, bytes.data(), std::min<std::size_t>(bytes.size(), PIPE_BUF));
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return Written::GaveWay;
        } else if (n == 0 || errno != EINTR) {
            if (n == 0) errno = EIO;
            return Written::Failed;
        }
    }
    return Written::All;
}

}  // namespace

void hold_endings() {
    if (holders++ > 0) return;
    if (wake_read < 0) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            wake_read = fds[0];
            wake_write = fds[1];
        }
    }
    ending = 0;
    answering = 0;
    drain();
    catch_each(ending_signals::requests());
}

void let_go_endings() {
    if (holders == 0 || --holders > 0) return;
    give_back_each(ending_signals::requests());
    ending = 0;
    answering = 0;
    drain();
}

void answer_all() {
    answering = 1;
}

int first_ending() {
    return ending.load();
}

Written write_giving_way(int fd, std::string_view bytes, int wait_ms) {
    if (sigsetjmp(give_way_point, 1) != 0) return Written::GaveWay;
    giving_way = 1;
    Written result = Written::All;
    if (ending.load() != 0) {
        result = write_while_taken(fd, bytes);
    } else if (!write_fully(fd, bytes, wait_ms)) {
        result = Written::Failed;
    }
    giving_way = 0;
    return result;
}

void install() {
    install_hooks();
    hold_endings();
    stop_flag = continued = resized = 0;
    catch_each(JOB_CONTROL);
}

void uninstall() {
    disarm_restore();
    give_back_each(JOB_CONTROL);
    // From here on the pipe rings for requests to end alone.
    drain();
    if (ending.load() != 0) ring();
    let_go_endings();
}

int wake_fd() {
    return wake_read;
}

void drain() {
    ::drain(wake_read);
}

TerminalEvents take() {
    TerminalEvents events;
    events.ending_signal = ending.load();
    events.stop = stop_flag.exchange(0) != 0;
    events.resumed = continued.exchange(0) != 0;
    events.resized = resized.exchange(0) != 0;
    return events;
}

void stop_self() {
    struct sigaction ours {};
    struct sigaction stop {};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    sigaction(SIGTSTP, &stop, &ours);
    ::raise(SIGTSTP);
    sigaction(SIGTSTP, &ours, nullptr);
}

void arm_restore(int out_fd, int tty_fd, const termios* saved) {
    restore_out = out_fd;
    restore_tty = saved ? tty_fd : -1;
    if (saved) restore_termios = *saved;
    armed = 1;
}

void set_restore_bytes(std::string_view bytes) {
    const int next = 1 - restore_bytes.current.load();
    const std::size_t size = std::min(bytes.size(), restore_bytes.bytes[0].size());
    std::memcpy(restore_bytes.bytes[next].data(), bytes.data(), size);
    restore_bytes.length[next] = size;
    restore_bytes.current = next;
}

void disarm_restore() {
    armed = 0;
}

void emergency_restore() {
    if (armed.exchange(0) == 0) return;
    const int current = restore_bytes.current.load();
    if (restore_out >= 0) {
        // A terminal that takes nothing must not keep a dying process.
        write_fully(
            restore_out,
            std::string_view(restore_bytes.bytes[current].data(), restore_bytes.length[current]),
            RESTORE_WAIT_MS);
    }
    if (restore_tty >= 0) tcsetattr(restore_tty, TCSADRAIN, &restore_termios);
}

}  // namespace terminal_signals
