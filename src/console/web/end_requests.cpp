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
Written write_giving_way(int fd, std::string_view bytes, int wait_ms) {
    return write_fully(fd, bytes, wait_ms) ? Written::All : Written::Failed;
}
