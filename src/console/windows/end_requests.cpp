#include "console/platform.h"

#include <atomic>

#include <windows.h>

#include "console/windows/console_events.h"

// On Windows the requests to end are the console's control events: Ctrl-C, Ctrl-Break
// and the window closing, noted with the numbers console_events gives them.
namespace {

// Windows ends the process this long after a close event's handler was called.
constexpr DWORD CLOSE_GRACE_MS = 4500;

std::atomic<int> first_request{0};
std::atomic<int> answering{0};
// Set when the requests are no longer taken here: a closing window may then end us.
HANDLE done = nullptr;

BOOL WINAPI on_request(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    const int signal = closing ? console_events::HANGUP : console_events::INTERRUPT;
    int none = 0;
    if (!first_request.compare_exchange_strong(none, signal) && answering.load() == 0) {
        ::ExitProcess(128 + signal);
    }
    // Returning from a close event ends the process: the program first gets the time
    // Windows gives to finish with the page and exit with its own status.
    if (closing && ::WaitForSingleObject(done, CLOSE_GRACE_MS) == WAIT_OBJECT_0) {
        ::Sleep(CLOSE_GRACE_MS);
    }
    return TRUE;
}

}  // namespace

EndRequests::EndRequests() {
    first_request = 0;
    answering = 0;
    if (!done) done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(done);
    ::SetConsoleCtrlHandler(on_request, TRUE);
}

EndRequests::~EndRequests() {
    ::SetConsoleCtrlHandler(on_request, FALSE);
    ::SetEvent(done);
}

void EndRequests::answer_all() {
    answering = 1;
}

int EndRequests::fd() const {
    return -1;
}

int EndRequests::signal() const {
    return first_request.load();
}

// A console's control handler runs on a thread of its own and cannot cut a write short.
Written write_giving_way(int fd, std::string_view bytes, int wait_ms) {
    return write_fully(fd, bytes, wait_ms) ? Written::All : Written::Failed;
}
