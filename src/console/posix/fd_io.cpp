#include "console/posix/fd_io.h"

#include "console/posix/fd_io.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What a descriptor that blocks takes at once without blocking, once poll(2) says it
// takes any: a pipe's or a socket's free space is at least this.
constexpr std::size_t BLOCKING_CHUNK = PIPE_BUF;

long now_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool blocks(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && (flags & O_NONBLOCK) == 0;
}

// A terminal opened again by name, non-blocking, for a descriptor of it that blocks.
struct Twin {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    int twin = -1;  // -1: none could be opened; `fd` is written as it is
};
std::array<Twin, 4> twins;

// Hung up, or no longer open: a terminal closed since, whose number another took.
bool gone(int fd) {
    pollfd look{fd, 0, 0};
    return ::poll(&look, 1, 0) != 0;
}

}  // namespace

WriteStop write_or_wake(int fd, std::string_view& rest, int wake_fd, int wait_ms) {
    const bool may_block = blocks(fd);
    const long give_up = wait_ms < 0 ? 0 : now_ms() + wait_ms;
    while (!rest.empty()) {
        std::array<pollfd, 2> fds = {pollfd{fd, POLLOUT, 0}, pollfd{wake_fd, POLLIN, 0}};
        const int timeout = wait_ms < 0 ? -1 : static_cast<int>(std::max(give_up - now_ms(), 0L));
        const int ready = ::poll(fds.data(), wake_fd >= 0 ? 2 : 1, timeout);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) return WriteStop::Failed;
        if (ready == 0) return WriteStop::TimedOut;
        if (wake_fd >= 0 && fds[1].revents != 0) return WriteStop::Woken;
        // Ready or broken, which the write then says.
        const std::size_t size = may_block ? std::min(rest.size(), BLOCKING_CHUNK) : rest.size();
        const ssize_t n = ::write(fd, rest.data(), size);
        if (n > 0) {
            rest.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            if (n == 0) errno = EIO;
            return WriteStop::Failed;
        }
    }
    return WriteStop::Done;
}

int open_nonblocking_twin(int fd) {
    struct stat found {};
    char name[PATH_MAX];
    if (!blocks(fd) || ::fstat(fd, &found) != 0 || !S_ISCHR(found.st_mode) || !::isatty(fd) ||
        ::ttyname_r(fd, name, sizeof name) != 0)
        return -1;
    const int twin = ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    struct stat opened {};
    if (twin >= 0 && ::fstat(twin, &opened) == 0 && opened.st_rdev == found.st_rdev) return twin;
    if (twin >= 0) ::close(twin);
    return -1;
}

int nonblocking_twin(int fd) {
    struct stat found {};
    if (!blocks(fd) || ::fstat(fd, &found) != 0 || !S_ISCHR(found.st_mode)) return fd;
    Twin* slot = nullptr;
    for (Twin& twin : twins) {
        const bool same =
            twin.fd == fd && twin.device == found.st_dev && twin.inode == found.st_ino;
        if (same && (twin.twin < 0 || !gone(twin.twin))) return twin.twin >= 0 ? twin.twin : fd;
        if (twin.fd == fd || (!slot && twin.fd < 0)) slot = &twin;
    }
    if (!slot) return fd;
    if (slot->twin >= 0) ::close(slot->twin);
    *slot = Twin{fd, found.st_dev, found.st_ino, open_nonblocking_twin(fd)};
    return slot->twin >= 0 ? slot->twin : fd;
}

bool write_fully(int fd, std::string_view bytes, int wait_ms) {
    return write_or_wake(fd, bytes, -1, wait_ms) == WriteStop::Done;
}

long read_some(int fd, unsigned char* bytes, std::size_t size) {
    for (;;) {
        const long n = ::read(fd, bytes, size);
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return n;
        // Non-blocking (a parent set it): nothing yet is no end of the input.
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, -1) < 0) return -1;
    }
}

// A blocking descriptor would hold the caller here once it is empty.
void drain(int fd) {
    char buffer[64];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
}
