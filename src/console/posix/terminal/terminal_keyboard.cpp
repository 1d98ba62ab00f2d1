#include "console/posix/terminal/terminal_keyboard.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <poll.h>

#include "console/posix/fd_io.h"

bool TerminalKeyboard::read_more() {
    std::array<pollfd, 2> fds = {pollfd{fd_, POLLIN, 0}, pollfd{wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds.data(), wake_fd_ >= 0 ? 2 : 1, sequence_time_left());
    if (ready == 0) {
        // The rest never came: a lone Esc was the key itself, and a sequence cut short
        // was an Alt key with what was typed after it.
        decoder().abandon_sequence();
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
    // Whatever arrives after the escape wait is no part of the sequence, whether a prompt
    // waited for it or a pause looked in on the way.
    if (sequence_time_left() == 0) decoder().abandon_sequence();
    const unsigned long begun = decoder().sequences_begun();
    const long n = read_into_decoder(fd_);
    if (n < 0) return errno == EINTR || errno == EAGAIN;
    if (decoder().sequences_begun() != begun) {
        sequence_deadline_ = std::chrono::steady_clock::now() + ESCAPE_WAIT;
    }
    return n > 0;
}

int TerminalKeyboard::sequence_time_left() const {
    if (!decoder().in_sequence()) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(
        sequence_deadline_ - std::chrono::steady_clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}
