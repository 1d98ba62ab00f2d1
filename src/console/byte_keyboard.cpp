#include "console/byte_keyboard.h"

#include <cerrno>

#include "console/platform.h"

Key ByteKeyboard::next_key(const std::function<void()>& before_wait) {
    while (!decoder_.has_key()) {
        // First, so that a hangup that also ended the input is answered as a signal.
        if (before_wait) before_wait();
        if (read_error_ != 0) throw InputFailed{read_error_};
        if (ended_) return {KeyKind::InputClosed};
        ended_ = !read_more();
        // Nothing can finish a sequence now: what it held was typed.
        if (ended_) decoder_.abandon_sequence();
    }
    return decoder_.take_key();
}

long ByteKeyboard::read_into_decoder(int fd) {
    const long n = read_some(fd, chunk_.data(), chunk_.size());
    if (n < 0 && errno != EINTR && errno != EAGAIN) read_error_ = errno;
    for (long i = 0; i < n; ++i)
        decoder_.feed(chunk_[static_cast<std::size_t>(i)]);
    return n;
}
