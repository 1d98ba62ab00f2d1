#include "console/byte_sink.h"

#include <cerrno>

#include <unistd.h>

bool write_fully(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            return false;
        }
    }
    return true;
}

void FdSink::write(std::string_view bytes) {
    if (!broken_) broken_ = !write_fully(fd_, bytes);
}
