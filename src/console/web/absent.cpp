#include "console/platform.h"

// What a web page does not have. Nothing asks its program to end (a closed tab or a reload
// ends it outright), no signal reaches it, it reads no descriptor (its keys come from the
// page), no descriptor is a terminal, and no character set but Unicode is ever read.

EndRequests::EndRequests() = default;
EndRequests::~EndRequests() = default;

void EndRequests::answer_all() {}

int EndRequests::fd() const {
    return -1;
}

int EndRequests::signal() const {
    return 0;
}

// Nothing asks to end, so nothing cuts a write short.
Written write_giving_way(int fd, std::string_view& rest, int wait_ms) {
    if (!write_fully(fd, rest, wait_ms)) return Written::Failed;
    rest = {};
    return Written::All;
}

void prepare_standard_streams() {}

void end_by_signal(int /*signal*/) {}

int broken_pipe_signal() {
    return 0;
}

// The end of the input at once: standard input is empty in a page.
long read_some(int /*fd*/, unsigned char* /*bytes*/, std::size_t /*size*/) {
    return 0;
}

bool is_terminal(int /*fd*/) {
    return false;
}

std::optional<int> terminal_width(int /*fd*/) {
    return std::nullopt;
}

CodesetReading read_codeset(std::string_view /*codeset*/, std::string_view /*bytes*/) {
    return {Reading::Unknown};
}
