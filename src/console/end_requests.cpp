/*
 * Records the first ending signal in an atomic and writes to a pipe, so that whoever polls fd()
 * wakes and can ask signal(). The handler can reach only file-wide state, which is why one
 * EndRequests lives at a time. EndRequestsHeld blocks the same signals for a while.
 */
#include "console/end_requests.h"

#include <atomic>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "console/ending_signals.h"

namespace {

std::atomic<int> first_request{0};
int pipe_read = -1;
int pipe_write = -1;
std::vector<struct sigaction> previous;

void on_request(int signal) {
    const int saved_errno = errno;
    int none = 0;
    // Swaps only from 0: if signal 15 follows signal 2, 2 stays.
    first_request.compare_exchange_strong(none, signal);
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_write, &byte, 1);  // full: already rung
    errno = saved_errno;
}

sigset_t requests_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals::requests())
        sigaddset(&set, signal);
    return set;
}

}  // namespace

EndRequests::EndRequests() {
    first_request = 0;
    int fds[2];
    // Made before the handlers that write to it; non-blocking, so a full pipe cannot hang them.
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        pipe_read = fds[0];
        pipe_write = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = on_request;
    sigemptyset(&action.sa_mask);
    const auto& signals = ending_signals::requests();
    previous.assign(signals.size(), {});
    for (std::size_t i = 0; i < signals.size(); ++i)
        ::sigaction(signals[i], &action, &previous[i]);
}

EndRequests::~EndRequests() {
    const auto& signals = ending_signals::requests();
    // Handlers go before the pipe closes, or one could write to a reused descriptor.
    for (std::size_t i = 0; i < signals.size(); ++i)
        ::sigaction(signals[i], &previous[i], nullptr);
    ::close(pipe_read);
    ::close(pipe_write);
    pipe_read = pipe_write = -1;
}

int EndRequests::fd() const {
    return pipe_read;
}

int EndRequests::signal() const {
    return first_request.load();
}

EndRequestsHeld::EndRequestsHeld() {
    const sigset_t set = requests_set();
    ::sigprocmask(SIG_BLOCK, &set, &saved_);
}

// Restores the saved mask rather than unblocking, so holds can nest.
EndRequestsHeld::~EndRequestsHeld() {
    ::sigprocmask(SIG_SETMASK, &saved_, nullptr);
}
