#include "console/byte_sink.h"

#include <cerrno>

#include <unistd.h>

void FdSink::write(std::string_view bytes) {
    while (!bytes.empty() && !broken_) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            broken_ = true;
        }
    }
}
