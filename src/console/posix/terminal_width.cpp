/*
 * Tells a descriptor that is no terminal (nullopt) from a terminal whose width cannot be read (0).
 */
#include "console/terminal_width.h"

#include <sys/ioctl.h>
#include <unistd.h>

std::optional<int> terminal_width(int fd) {
    if (!isatty(fd)) return std::nullopt;
    winsize size{};
    return ioctl(fd, TIOCGWINSZ, &size) == 0 ? size.ws_col : 0;
}
