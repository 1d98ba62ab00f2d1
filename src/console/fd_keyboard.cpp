#include "console/fd_keyboard.h"

#include <cerrno>

#include <unistd.h>

Key FdKeyboard::next_key(const std::function<void()>& before_wait) {
    while (!decoder_.has_key()) {
        if (ended_) return {KeyKind::End};
        if (before_wait) before_wait();
        const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
        if (n > 0) {
            for (ssize_t i = 0; i < n; ++i) decoder_.feed(chunk_[static_cast<std::size_t>(i)]);
        } else if (n < 0 && errno == EINTR) {
            // A signal: before_wait looks at it on the next pass.
        } else {
            ended_ = true;
        }
    }
    return decoder_.take_key();
}
