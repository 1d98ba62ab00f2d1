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
#include <unistd.h>

namespace terminal_signals {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "flags are set from signal handlers");

// Noted besides the ending requests: they change what the terminal shows.
constexpr std::array<int, 3> JOB_CONTROL = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr auto& FATAL = ending_signals::FAULTS;

constexpr int RESTORE_WAIT_MS = 1000;
// Once the process is asked to end or to stop, how long its writes may still wait, in all,
// for their descriptors to take more.
constexpr int HURRY_MS = 1000;

std::atomic<int> ending{0};
// From answer_all() on, a second request is only noted.
std::atomic<int> answering{0};
// Who needs the ending signals caught: the terminal session, EndRequests.
int holders = 0;
std::atomic<int> stop_flag{0};
// Ctrl-Z came and the process has not stopped yet.
std::atomic<int> stopping{0};
// When writes in a hurry give up waiting; 0 while none has waited.
long hurry_ends_ms = 0;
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
// Where the restore writes: the terminal's own non-blocking twin, if it has one, so that it
// never blocks in write(2).
int restore_out = -1;
int restore_twin = -1;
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

// A second one while the first is still waiting to be seen, where the program does not
// answer every request: it is stuck somewhere, so end now.
void note_ending(int signal) {
    int none = 0;
    if (ending.compare_exchange_strong(none, signal)) return;
    if (answering.load() == 0) end_at_once(signal);
}

void on_signal(int signal) {
    const int saved_errno = errno;
    switch (signal) {
        case SIGTSTP:
            stop_flag = 1;
            stopping = 1;
            break;
        case SIGCONT:
            continued = 1;
            break;
        case SIGWINCH:
            resized = 1;
            break;
        default:
            note_ending(signal);
            break;
    }
    ring();
    errno = saved_errno;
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

// A signal ignored when the program started (nohup, a background job of a script) stays
// ignored, as whoever started it asked. Looked at before the program first catches it.
bool ignored_from_start(int signal) {
    static sigset_t looked = [] {
        sigset_t none;
        sigemptyset(&none);
        return none;
    }();
    static sigset_t ignored = looked;
    if (sigismember(&looked, signal) == 0) {
        sigaddset(&looked, signal);
        struct sigaction found {};
        if (sigaction(signal, nullptr, &found) == 0 && found.sa_handler == SIG_IGN)
            sigaddset(&ignored, signal);
    }
    return sigismember(&ignored, signal) == 1;
}

// Once for the process: they only act while armed.
void install_hooks() {
    if (hooks_installed) return;
    hooks_installed = true;
    for (std::size_t i = 0; i < FATAL.size(); ++i) {
        if (ignored_from_start(FATAL[i])) continue;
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
    for (const int signal : signals) {
        if (!ignored_from_start(signal)) sigaction(signal, &action, nullptr);
    }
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

// Asked to end or to stop, the program must not wait long for anything: its writes take
// what their descriptors take until HURRY_MS after the first of them saw it.
int hurry_wait_ms() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long now_ms = static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    if (hurry_ends_ms == 0) hurry_ends_ms = now_ms + HURRY_MS;
    return static_cast<int>(std::max(hurry_ends_ms - now_ms, 0L));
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
    hurry_ends_ms = 0;
    drain();
    catch_each(ending_signals::requests());
}

void let_go_endings() {
    if (holders == 0 || --holders > 0) return;
    give_back_each(ending_signals::requests());
    ending = 0;
    answering = 0;
    hurry_ends_ms = 0;
    drain();
}

void answer_all() {
    answering = 1;
}

int first_ending() {
    return ending.load();
}

bool hurried() {
    return ending.load() != 0 || stopping.load() != 0;
}

Written write_giving_way(int fd, std::string_view& rest, int wait_ms) {
    const int out = nonblocking_twin(fd);
    bool rung = false;
    for (;;) {
        const bool hurry = hurried();
        const WriteStop stop = hurry ? write_or_wake(out, rest, -1, hurry_wait_ms())
                                     : write_or_wake(out, rest, wake_read, wait_ms);
        if (stop != WriteStop::Woken) {
            // What rang stays for whoever waits next.
            if (rung) ring();
            if (stop == WriteStop::Done) return Written::All;
            if (stop == WriteStop::TimedOut && hurry) return Written::GaveWay;
            if (stop == WriteStop::TimedOut) errno = ETIMEDOUT;
            return Written::Failed;
        }
        // Drained before the flags are looked at, so that a signal after the look rings again.
        drain();
        rung = true;
    }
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
    stopping = 0;
    if (ending.load() == 0) hurry_ends_ms = 0;
}

void arm_restore(int out_fd, int tty_fd, const termios* saved) {
    disarm_restore();
    restore_twin = open_nonblocking_twin(out_fd);
    restore_out = restore_twin >= 0 ? restore_twin : out_fd;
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
    if (restore_twin >= 0) ::close(restore_twin);
    restore_twin = -1;
}

void emergency_restore() {
    if (armed.exchange(0) == 0) return;
    const int current = restore_bytes.current.load();
    if (restore_out >= 0) {
        // A terminal that takes nothing must not keep a dying process.
        std::string_view rest(restore_bytes.bytes[current].data(), restore_bytes.length[current]);
        write_or_wake(restore_out, rest, -1, RESTORE_WAIT_MS);
    }
    // Nor the wait for its output to drain.
    if (restore_tty >= 0) tcsetattr(restore_tty, TCSANOW, &restore_termios);
}

}  // namespace terminal_signals
