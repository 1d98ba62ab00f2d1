/*
 * Tells terminals from other descriptors and asks the kernel their width.
 */
#include "console/platform.h"

#include <sys/ioctl.h>
#include <unistd.h>

bool is_terminal(int fd) {
    return isatty(fd) != 0;
}

// No value means no terminal; 0 means a terminal of unknown width.
std::optional<int> terminal_width(int fd) {
    if (!isatty(fd)) return std::nullopt;
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}
