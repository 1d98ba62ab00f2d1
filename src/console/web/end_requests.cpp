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
