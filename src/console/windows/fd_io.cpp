#include "console/platform.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include <io.h>
#include <windows.h>

#include "console/windows/wide_text.h"

namespace {

constexpr std::size_t MAX_CHUNK = 0x40000000;

// A console takes text as UTF-16, so that every character shows whatever its code page.
bool write_console(HANDLE console, std::string_view bytes) {
    const std::wstring text = wide_text::from_utf8(bytes);
    std::wstring_view rest = text;
    while (!rest.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(rest.size(), MAX_CHUNK));
        if (!::WriteConsoleW(console, rest.data(), chunk, &written, nullptr) || written == 0) {
            errno = EIO;
            return false;
        }
        rest.remove_prefix(written);
    }
    return true;
}

// The errno a failed write means: a reader that has gone is EPIPE, as elsewhere.
int errno_of(DWORD error) {
    switch (error) {
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
            return EPIPE;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_INVALID_HANDLE:
            return EBADF;
        default:
            return EIO;
    }
}

}  // namespace

long read_some(int fd, unsigned char* bytes, std::size_t size) {
    return ::_read(fd, bytes, static_cast<unsigned>(size));
}

// Windows handles always block, so a write either takes bytes or fails; there is nothing
// to wait for. drain() is for the POSIX wake-up pipe and has no use here.
bool write_fully(int fd, std::string_view bytes, int /*wait_ms*/) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return false;
    }
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) return write_console(handle, bytes);
    while (!bytes.empty()) {
        DWORD written = 0;
        const auto chunk = static_cast<DWORD>(std::min(bytes.size(), MAX_CHUNK));
        if (!::WriteFile(handle, bytes.data(), chunk, &written, nullptr)) {
            errno = errno_of(::GetLastError());
            return false;
        }
        if (written == 0) {
            errno = EIO;
            return false;
        }
        bytes.remove_prefix(written);
    }
    return true;
}
