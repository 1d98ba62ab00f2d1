#include "console/terminal/keyboard.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

Key TerminalKeyboard::next_key(const std::function<void()>& before_wait) {
    while (!decoder_.has_key()) {
        // First, so that a hangup that also ended the input is answered as a signal.
        if (before_wait) before_wait();
        if (ended_) return {KeyKind::End};
        std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
        const int timeout = escape_pending_ ? static_cast<int>(ESCAPE_WAIT.count()) : -1;
        const int ready = ::poll(fds.data(), wake_fd_ >= 0 ? 2 : 1, timeout);
        if (ready == 0) {
            // Nothing followed the Esc: it was the key itself.
            decoder_.cancel_escape();
            escape_pending_ = false;
            continue;
        }
        if (ready < 0) {
            if (errno != EINTR && errno != EAGAIN) ended_ = true;
            continue;
        }
        if (fds[1].revents != 0) {
            // Only a doorbell: what rang it is for before_wait to find out.
            char buffer[64];
            [[maybe_unused]] const ssize_t n = ::read(wake_fd_, buffer, sizeof buffer);
        }
        if (fds[0].revents != 0) read_keys();
    }
    return decoder_.take_key();
}

void TerminalKeyboard::read_keys() {
    const ssize_t n = ::read(fd_, chunk_.data(), chunk_.size());
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        ended_ = true;
        return;
    }
    const auto end = chunk_.begin() + n;
    for (auto byte = chunk_.begin(); byte != end; ++byte)
        decoder_.feed(*byte);
    escape_pending_ = std::find(chunk_.begin(), end, 0x1B) != end;
}
