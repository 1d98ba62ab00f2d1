#include "console/posix/spool/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <initializer_list>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// How often a child that left its pipes to someone else is looked at.
constexpr std::chrono::milliseconds TICK{20};

class Fd {
  public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }

    int get() const { return fd_; }
    bool open() const { return fd_ >= 0; }
    void reset(int fd = -1) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

// A descriptor that lands on 0, 1 or 2 (when the program was started with one of them
// closed) would be clobbered by the child's own redirections, so each end is kept above.
int above_stdio(int fd) {
    if (fd > STDERR_FILENO) return fd;
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    return moved;
}

bool make_pipe(Fd& read_end, Fd& write_end) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return false;
    read_end.reset(above_stdio(fds[0]));
    write_end.reset(above_stdio(fds[1]));
    return read_end.open() && write_end.open();
}

void set_nonblocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Writing to a command that has already gone must fail with EPIPE rather than end us.
class SigpipeIgnored {
  public:
    SigpipeIgnored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &saved_);
    }
    SigpipeIgnored(const SigpipeIgnored&) = delete;
    SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
    ~SigpipeIgnored() { ::sigaction(SIGPIPE, &saved_, nullptr); }

  private:
    struct sigaction saved_ {};
};

#ifdef TALIVORNEXA_HAVE_ADDCLOSEFROM
int close_the_rest(posix_spawn_file_actions_t& actions) {
    return posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
}
#else
// Looked at one by one when the system does not list a process's descriptors.
constexpr long MAX_SCANNED = 65536;

// The descriptors above the standard three that are open now.
std::vector<int> open_descriptors() {
    std::vector<int> fds;
    if (DIR* listing = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(listing)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0' && fd > STDERR_FILENO &&
                fd != ::dirfd(listing))
                fds.push_back(static_cast<int>(fd));
        }
        ::closedir(listing);
        return fds;
    }
    const long open_max = ::sysconf(_SC_OPEN_MAX);
    const long limit = open_max > 0 ? std::min(open_max, MAX_SCANNED) : MAX_SCANNED;
    for (int fd = STDERR_FILENO + 1; fd < limit; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) fds.push_back(fd);
    }
    return fds;
}

// Only descriptors known to be open are named: some systems fail the spawn on a close
// of one that is not.
int close_the_rest(posix_spawn_file_actions_t& actions) {
    for (const int fd : open_descriptors()) {
        if (const int error = posix_spawn_file_actions_addclose(&actions, fd)) return error;
    }
    return 0;
}
#endif

// The error of the first set-up call that failed, 0 when all succeeded.
int first_error(std::initializer_list<int> results) {
    for (const int result : results) {
        if (result != 0) return result;
    }
    return 0;
}

struct Spawn {
    Spawn() {
        error = posix_spawn_file_actions_init(&actions);
        has_actions = error == 0;
        if (has_actions) error = posix_spawnattr_init(&attr);
        has_attr = has_actions && error == 0;
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
    ~Spawn() {
        if (has_attr) posix_spawnattr_destroy(&attr);
        if (has_actions) posix_spawn_file_actions_destroy(&actions);
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    bool has_actions = false;
    bool has_attr = false;
    int error = 0;
};

// The three pipe ends as the command's standard streams, and nothing else open.
int set_streams(posix_spawn_file_actions_t& actions, int in, int out, int err) {
    return first_error({posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO),
                        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO),
                        posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO),
                        close_the_rest(actions)});
}

// Default signal handling and an empty signal mask, whatever ours are.
int set_default_signals(posix_spawnattr_t& attr) {
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    return first_error(
        {posix_spawnattr_setsigmask(&attr, &none), posix_spawnattr_setsigdefault(&attr, &all)});
}

// Starts the command on the three pipe ends; returns 0, or the error that kept it from
// starting (of the spawn or of any of its set-up calls).
int spawn(const ProcessRun& run, int in, int out, int err, pid_t& pid) {
    Spawn s;
    if (s.error != 0) return s.error;
    if (const int error = first_error(
            {set_streams(s.actions, in, out, err), set_default_signals(s.attr),
             // A group of its own, led by the command, to be ended as one.
             posix_spawnattr_setpgroup(&s.attr, 0),
             posix_spawnattr_setflags(
                 &s.attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP)}))
        return error;
    std::vector<char*> argv;
    for (const std::string& a : run.args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return posix_spawn(&pid, run.path.c_str(), &s.actions, &s.attr, argv.data(), environ);
}

// Reads what is there now; closes the descriptor at end of file or on an error.
void read_available(Fd& fd, std::string& kept) {
    std::array<char, 4096> buffer;
    while (fd.open()) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n > 0) {
            const auto room = KEPT_OUTPUT - kept.size();
            kept.append(buffer.data(), std::min(static_cast<std::size_t>(n), room));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            return;
        } else {
            fd.reset();
        }
    }
}

// How many bytes wait in a pipe, read out to count them. The descriptor shares its
// blocking mode with the command's standard input, so it is polled, never made
// non-blocking.
std::size_t count_waiting(const Fd& fd) {
    std::array<char, 4096> buffer;
    std::size_t count = 0;
    pollfd p{fd.get(), POLLIN, 0};
    while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n > 0) {
            count += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    return count;
}

// Writes what the pipe takes now; closes it when all is written or it fails, leaving the
// rest unsent.
void write_available(Fd& fd, std::string_view& rest) {
    while (fd.open() && !rest.empty()) {
        const ssize_t n = ::write(fd.get(), rest.data(), rest.size());
        if (n >= 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EAGAIN) {
            return;
        } else {
            break;
        }
    }
    fd.reset();
}

bool reap(pid_t pid, int& status, int flags) {
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, flags);
        if (r == pid) return true;
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            status = -1;  // not ours to wait for any more: an unknown end
            return true;
        }
        return false;
    }
}

void sleep_for(std::chrono::milliseconds d) {
    ::poll(nullptr, 0, static_cast<int>(d.count()));
}

// Whether the command has ended, without reaping it: while it is not reaped, its group
// keeps its number and cannot be confused with another.
bool ended(pid_t pid) {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno != EINTR) return true;
    }
    return info.si_pid == pid;
}

// The command's whole group: SIGTERM first, SIGKILL once the command has gone or the grace
// time is over, so that nothing it started is left behind; the command is always reaped.
void stop(pid_t pid, std::chrono::milliseconds grace) {
    ::kill(-pid, SIGTERM);
    const auto give_up = Clock::now() + grace;
    while (Clock::now() < give_up && !ended(pid))
        sleep_for(TICK);
    ::kill(-pid, SIGKILL);
    int status = 0;
    reap(pid, status, 0);
}

bool readable(int fd) {
    pollfd p{fd, POLLIN, 0};
    return fd >= 0 && ::poll(&p, 1, 0) > 0;
}

std::chrono::milliseconds left(Clock::time_point deadline) {
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()),
                    std::chrono::milliseconds{0});
}

std::chrono::milliseconds until(Clock::time_point deadline) {
    return std::min(left(deadline), TICK);
}

void record_end(ProcessResult& result, int status) {
    if (status != -1 && WIFSIGNALED(status)) {
        result.end = ProcessResult::End::Signalled;
        result.status = WTERMSIG(status);
    } else {
        result.end = ProcessResult::End::Exited;
        result.status = status == -1 ? -1 : WEXITSTATUS(status);
    }
}

}  // namespace

ProcessResult run_process(const ProcessRun& run) {
    ProcessResult result;
    Fd in_read, in_write, out_read, out_write, err_read, err_write;
    if (!make_pipe(in_read, in_write) || !make_pipe(out_read, out_write) ||
        !make_pipe(err_read, err_write)) {
        result.error = errno;
        return result;
    }

    if (readable(run.cancel_fd)) {
        result.end = ProcessResult::End::Cancelled;
        return result;
    }
    const SigpipeIgnored sigpipe_ignored;
    pid_t pid = 0;
    if (const int error = spawn(run, in_read.get(), out_write.get(), err_write.get(), pid)) {
        result.error = error;
        return result;
    }
    // Our own copy of the read end stays open, to count what the command left unread.
    out_write.reset();
    err_write.reset();
    for (const Fd* fd : {&in_write, &out_read, &err_read})
        set_nonblocking(fd->get());

    const auto deadline = Clock::now() + run.timeout;
    std::string_view rest = run.input;
    int status = 0;
    for (;;) {
        if (reap(pid, status, WNOHANG)) {
            record_end(result, status);
            break;
        }
        if (Clock::now() >= deadline) {
            stop(pid, run.grace);
            result.end = ProcessResult::End::TimedOut;
            break;
        }
        if (run.waiting) run.waiting(left(deadline));
        std::array<pollfd, 4> fds{{{in_write.get(), POLLOUT, 0},
                                   {out_read.get(), POLLIN, 0},
                                   {err_read.get(), POLLIN, 0},
                                   {run.cancel_fd, POLLIN, 0}}};
        // A closed end has -1 and is skipped by poll.
        if (::poll(fds.data(), fds.size(), static_cast<int>(until(deadline).count())) < 0) {
            if (errno == EINTR) continue;
            // It can be neither fed nor heard: waiting longer would only use up the time.
            result.error = errno;
            stop(pid, run.grace);
            result.end = ProcessResult::End::Unwatched;
            break;
        }
        if (fds[3].revents != 0) {
            stop(pid, run.grace);
            result.end = ProcessResult::End::Cancelled;
            break;
        }
        if (fds[0].revents != 0) write_available(in_write, rest);
        if (fds[1].revents != 0) read_available(out_read, result.out);
        if (fds[2].revents != 0) read_available(err_read, result.err);
    }
    // Whatever it wrote before it ended; descendants still holding the pipes are not
    // waited for.
    read_available(out_read, result.out);
    read_available(err_read, result.err);
    result.input_unread = rest.size() + count_waiting(in_read);
    return result;
}
