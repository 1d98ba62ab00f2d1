#include "console/fd_keyboard.h"

#include <cerrno>

bool FdKeyboard::read_more() {
    const long n = read_into_decoder(fd_);
    // Interrupted by a signal: the display looks at it before the next read.
    return n > 0 || (n < 0 && errno == EINTR);
}
