#include "console/platform.h"

#include <io.h>
#include <windows.h>

// As the C runtime counts it: a character device, which NUL is too.
bool is_terminal(int fd) {
    return ::_isatty(fd) != 0;
}

std::optional<int> terminal_width(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return ::GetConsoleScreenBufferInfo(handle, &info) ? info.dwSize.X : 0;
}
