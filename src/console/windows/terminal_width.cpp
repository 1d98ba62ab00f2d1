/*
 * Tells three cases apart: no value when fd is no console, 0 when the size query fails, else the
 * screen buffer's width.
 */
#include "console/terminal_width.h"

#include <io.h>
#include <windows.h>

std::optional<int> terminal_width(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || !::GetConsoleMode(handle, &mode)) return std::nullopt;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    return ::GetConsoleScreenBufferInfo(handle, &info) ? info.dwSize.X : 0;
}
