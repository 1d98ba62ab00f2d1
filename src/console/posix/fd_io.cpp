#include "console/posix/fd_io.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

bool write_fully(int fd, std::string_view bytes, int wait_ms) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd writable{fd, POLLOUT, 0};
            const int ready = ::poll(&writable, 1, wait_ms);
            if (ready == 0 || (ready < 0 && errno != EINTR)) return false;
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}

long read_some(int fd, unsigned char* bytes, std::size_t size) {
    return ::read(fd, bytes, size);
}

void drain(int fd) {
    char buffer[64];
    while (fd >= 0 && ::read(fd, buffer, sizeof buffer) > 0) {
    }
}
