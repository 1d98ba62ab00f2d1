#include "console/terminal/keyboard.h"

#include <array>
#include <cerrno>

#include <poll.h>

#include "console/fd_io.h"

bool TerminalKeyboard::read_more() {
    std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
    const int timeout = escape_pending_ ? static_cast<int>(ESCAPE_WAIT.count()) : -1;
    const int ready = ::poll(fds.data(), wake_fd_ >= 0 ? 2 : 1, timeout);
    if (ready == 0) {
        // Nothing followed the Esc: it was the key itself.
        decoder().cancel_escape();
        escape_pending_ = false;
        return true;
    }
    if (ready < 0) return errno == EINTR || errno == EAGAIN;
    // Only a doorbell: what rang it is for the display to find out before the next wait.
    if (fds[1].revents != 0) drain(wake_fd_);
    return fds[0].revents == 0 || read_keys();
}

bool TerminalKeyboard::take_redraw() {
    pollfd keyboard{fd_, POLLIN, 0};
    if (::poll(&keyboard, 1, 0) > 0 && (keyboard.revents & POLLIN) != 0) read_keys();
    return decoder().take_all(KeyKind::Redraw);
}

bool TerminalKeyboard::read_keys() {
    const long n = read_into_decoder(fd_);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    escape_pending_ = decoder().escape_pending();
    return n > 0;
}
