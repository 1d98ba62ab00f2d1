#include "console/end_requests.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

#include "console/posix/ending_signals.h"

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "flags are set from a signal handler");

std::atomic<int> first_request{0};
std::atomic<int> answering{0};
int pipe_read = -1;
int pipe_write = -1;

void on_request(int signal) {
    const int saved_errno = errno;
    int none = 0;
    if (!first_request.compare_exchange_strong(none, signal) && answering.load() == 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(pipe_write, &byte, 1);  // full: already rung
    errno = saved_errno;
}

}  // namespace

EndRequests::EndRequests() {
    first_request = 0;
    answering = 0;
    int fds[2];
    if (::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
        pipe_read = fds[0];
        pipe_write = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = on_request;
    sigemptyset(&action.sa_mask);
    for (const int signal : ending_signals::requests())
        ::sigaction(signal, &action, nullptr);
}

EndRequests::~EndRequests() {
    for (const int signal : ending_signals::requests())
        ::signal(signal, SIG_DFL);
    ::close(pipe_read);
    ::close(pipe_write);
    pipe_read = pipe_write = -1;
}

void EndRequests::answer_all() {
    answering = 1;
}

int EndRequests::fd() const {
    return pipe_read;
}

int EndRequests::signal() const {
    return first_request.load();
}
