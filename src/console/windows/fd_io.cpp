#include "console/fd_io.h"

#include <cerrno>

#include <io.h>

// The C runtime's descriptors always block, so a write either takes bytes or fails;
// there is nothing to wait for. drain() is for the POSIX wake-up pipe and has no use here.
bool write_fully(int fd, std::string_view bytes, int /*wait_ms*/) {
    while (!bytes.empty()) {
        const unsigned int chunk = bytes.size() > 0x40000000 ? 0x40000000 : bytes.size();
        const int n = ::_write(fd, bytes.data(), chunk);
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            return false;
        }
    }
    return true;
}
