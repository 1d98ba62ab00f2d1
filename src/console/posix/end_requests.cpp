#include "console/platform.h"

#include "console/posix/terminal/signals.h"

// The requests are the terminal's signal handlers' own: one set of handlers and one
// wake-up pipe for the process's whole life, whether or not it draws on a terminal.
EndRequests::EndRequests() {
    terminal_signals::hold_endings();
}

EndRequests::~EndRequests() {
    terminal_signals::let_go_endings();
}

void EndRequests::answer_all() {
    terminal_signals::answer_all();
}

int EndRequests::fd() const {
    return terminal_signals::wake_fd();
}

int EndRequests::signal() const {
    return terminal_signals::first_ending();
}

Written write_giving_way(int fd, std::string_view& rest, int wait_ms) {
    return terminal_signals::write_giving_way(fd, rest, wait_ms);
}
