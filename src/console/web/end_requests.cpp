#include "console/end_requests.h"

// Nothing asks a web page's program to end: a closed tab or a reload ends it outright.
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
