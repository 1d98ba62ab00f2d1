#include "console/fd_io.h"

#include <cerrno>

#include <unistd.h>

// Standard output and error are the browser's console, which takes every write at once.
bool write_fully(int fd, std::string_view bytes, int /*wait_ms*/) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// A page's program reads no descriptor: its keys come from the page. Standard input is
// empty there.
long read_some(int fd, unsigned char* bytes, std::size_t size) {
    return ::read(fd, bytes, size);
}

// A page has no wake-up pipes.
void drain(int /*fd*/) {}
