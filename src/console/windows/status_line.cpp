/*
 * Keeps one console line up to date in place, and does nothing when the descriptor is no console.
 * show overwrites the previous text, which shown_ remembers so that clear, also run by the
 * destructor, knows how much to blank.
 */
#include "console/status_line.h"

#include <io.h>
#include <windows.h>

#include "console/fd_io.h"

namespace {

HANDLE console_of(int fd) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) ? handle : nullptr;
}

}  // namespace

StatusLine::StatusLine(int fd) : fd_(console_of(fd) ? fd : -1) {}

StatusLine::~StatusLine() {
    clear();
}

void StatusLine::show(std::string_view text) {
    if (fd_ < 0) return;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (::GetConsoleScreenBufferInfo(console_of(fd_), &info) && info.dwSize.X > 1) {
        // The last column stays free so that the cursor does not wrap: 80 columns leave 79.
        text = text.substr(0, static_cast<std::size_t>(info.dwSize.X - 1));
    }
    if (text == shown_) return;
    std::string bytes = "\r";
    bytes += text;
    // Spaces cover the old tail: 3 characters after 5 get 2 spaces.
    if (text.size() < shown_.size()) bytes.append(shown_.size() - text.size(), ' ');
    put(bytes);
    shown_ = text;
}

void StatusLine::clear() {
    if (fd_ < 0 || shown_.empty()) return;
    std::string bytes(shown_.size() + 2, ' ');
    bytes.front() = bytes.back() = '\r';
    put(bytes);
    shown_.clear();
}

void StatusLine::put(const std::string& bytes) {
    write_fully(fd_, bytes);
}
