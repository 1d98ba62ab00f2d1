/*
 * Starts a program on a pseudo-terminal, gathers what it writes from the master side, and tells
 * from its processes when it has settled. The constructor forks; from then on output is read only
 * while wait_until() or wait_exit() runs, both through read_some(), which appends to output_ and
 * sets ended_ when the output is over. reap() collects the exit status and sets reaped_, by which
 * the destructor knows whether there is still a process tree to kill.
 */
#include "support/pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/process_state.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How long one look for output lasts before the processes are looked at again.
constexpr milliseconds LOOK_AGAIN{10};

// The pointers borrow the strings' own buffers, so `strings` must stay alive and unchanged while
// they are used. execve() finds the end of the list by the null pointer.
std::vector<char*> c_strings(const std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (const std::string& s : strings)
        pointers.push_back(const_cast<char*>(s.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// A process that is already gone has no such file, so it gives an empty list rather than an error.
std::vector<pid_t> children_of(pid_t pid) {
    const std::string id = std::to_string(pid);
    std::ifstream in("/proc/" + id + "/task/" + id + "/children");
    std::vector<pid_t> children;
    for (pid_t child = 0; in >> child;)
        children.push_back(child);
    return children;
}

// The process and all that it started, parents first.
std::vector<pid_t> process_tree(pid_t root) {
    std::vector<pid_t> tree{root};
    // The list grows while it is walked, which is how grandchildren are reached. An index stays
    // valid when push_back() moves the elements; an iterator would not.
    for (std::size_t i = 0; i < tree.size(); ++i) {
        for (pid_t child : children_of(tree[i]))
            tree.push_back(child);
    }
    return tree;
}

// Rounded up, so that 0.4 ms left becomes a wait of 1 ms and not a busy loop of zero waits. Never
// negative, since poll() takes a negative time as no limit at all.
milliseconds left_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<milliseconds>(deadline - Clock::now());
    return std::max(left, milliseconds{0});
}

}  // namespace

PtyProgram::PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                       int rows, int cols) {
    if (argv.empty()) throw std::invalid_argument("PtyProgram: no program");
    // Built before the fork, so that the child has nothing to do but execve().
    std::vector<char*> args = c_strings(argv);
    std::vector<char*> envp = c_strings(env);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty failed");
    if (pid_ == 0) {
        execve(args[0], args.data(), envp.data());
        // Reached only when execve() failed. _exit() keeps the child from running the parent's
        // exit handlers or flushing its copied buffers; wait_exit() then returns 127.
        _exit(127);
    }
}

PtyProgram::~PtyProgram() {
    if (!reaped_) {
        // Children first, so that none outlives its parent unseen.
        const std::vector<pid_t> tree = process_tree(pid_);
        for (auto it = tree.rbegin(); it != tree.rend(); ++it)
            kill(*it, SIGKILL);
        // SIGKILL cannot be caught, so this wait ends, and no zombie is left behind.
        waitpid(pid_, nullptr, 0);
    }
    close(master_);
}

void PtyProgram::type(std::string_view keys) {
    while (!keys.empty()) {
        const ssize_t n = write(master_, keys.data(), keys.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        keys.remove_prefix(static_cast<std::size_t>(n));
    }
}

void PtyProgram::write_on_terminal(std::string_view bytes) const {
    // O_NOCTTY keeps this terminal from becoming the controlling terminal of the calling process.
    const int fd = open(ptsname(master_), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) throw std::runtime_error("cannot open the terminal");
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    close(fd);
}

bool PtyProgram::read_some(milliseconds wait) {
    if (ended_) return false;
    pollfd p{master_, POLLIN, 0};
    const int ready = poll(&p, 1, static_cast<int>(wait.count()));
    // True means only that the output has not ended: a wait that ran out or was interrupted counts
    // too. Callers see whether something came by the size of output_.
    if (ready <= 0) return true;
    char buffer[65536];
    const ssize_t n = read(master_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return true;
    // EIO once no process holds the terminal any more.
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    output_.append(buffer, static_cast<std::size_t>(n));
    return true;
}

bool PtyProgram::all_asleep() const {
    for (pid_t pid : process_tree(pid_)) {
        // One process in any other state, running or a zombie for instance, is enough to say no.
        if (process_state(pid) != 'S') return false;
    }
    return true;
}

bool PtyProgram::wait_until(const std::function<bool()>& shown, milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    for (;;) {
        std::size_t before = 0;
        // Takes all that is ready without waiting, so that `shown` judges the newest output.
        do {
            before = output_.size();
            read_some(milliseconds{0});
        } while (output_.size() != before);
        if (ended_) return false;
        if (shown() && all_asleep()) {
            // The program may have written between the last read and falling asleep, so one more
            // read has to follow the look at the processes.
            read_some(milliseconds{0});
            // Still nothing new after the look at the processes: nothing was on its way.
            if (output_.size() == before && !ended_) return true;
            continue;
        }
        // Tested after `shown`, so even a limit of zero gets one full look.
        if (Clock::now() >= deadline) return false;
        read_some(std::min(LOOK_AGAIN, left_until(deadline)));
    }
}

int PtyProgram::wait_exit(milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    while (!ended_ && Clock::now() < deadline)
        read_some(left_until(deadline));
    // Reading and reaping share one deadline: output that ends after 300 ms of 1000 leaves 700 ms
    // for the exit.
    return reap(deadline);
}

int PtyProgram::wait_exit_unread(milliseconds limit) {
    return reap(Clock::now() + limit);
}

int PtyProgram::reap(Clock::time_point deadline) {
    int status = 0;
    pid_t done = 0;
    while ((done = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
        // With no descriptors poll() is a plain sleep between two looks.
        poll(nullptr, 0, static_cast<int>(LOOK_AGAIN.count()));
    }
    if (done != pid_) return -1;  // the destructor kills it
    reaped_ = true;
    // Both a signal and a timeout return -1; ended_by_ tells them apart, as only a reaped program
    // sets it.
    ended_by_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

void set_flow(int master, int action) {
    // The stop belongs to the terminal and not to this descriptor, so it lasts after the close.
    const int fd = open(ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || tcflow(fd, action) != 0) throw std::runtime_error("cannot stop the terminal");
    close(fd);
}

}  // namespace

void PtyProgram::suspend_output() const {
    set_flow(master_, TCOOFF);
}

void PtyProgram::resume_output() const {
    set_flow(master_, TCOON);
}

termios PtyProgram::settings() const {
    termios now{};
    // On Linux the master answers with the slave's settings, so the slave need not be opened.
    tcgetattr(master_, &now);
    return now;
}

void PtyProgram::terminate() {
    // The whole tree is listed before the first signal: once a parent dies its children get
    // another parent and could not be found from pid_.
    for (pid_t pid : process_tree(pid_))
        kill(pid, SIGTERM);
}
