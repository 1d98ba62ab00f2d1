#include "console/status_line.h"

#include "console/platform.h"

namespace {

// A terminal that takes nothing must not hold the program up.
constexpr int WRITE_WAIT_MS = 1000;

}  // namespace

StatusLine::StatusLine(int fd) : fd_(terminal_width(fd) ? fd : -1) {}

StatusLine::~StatusLine() {
    clear();
}

void StatusLine::show(std::string_view text) {
    if (fd_ < 0) return;
    const int width = terminal_width(fd_).value_or(0);
    if (width > 0) text = text.substr(0, static_cast<std::size_t>(width - 1));
    if (text == shown_) return;
    // Only a carriage return and blanks, which every terminal takes as such.
    std::string bytes = "\r";
    bytes += text;
    if (text.size() < shown_.size()) bytes.append(shown_.size() - text.size(), ' ');
    put(bytes);
    shown_ = text;
}

void StatusLine::clear() {
    if (fd_ < 0 || shown_.empty()) return;
    // CR, blanks over the line, CR.
    std::string bytes(shown_.size() + 2, ' ');
    bytes.front() = bytes.back() = '\r';
    put(bytes);
    shown_.clear();
}

void StatusLine::put(std::string_view bytes) {
    write_giving_way(fd_, bytes, WRITE_WAIT_MS);
}
