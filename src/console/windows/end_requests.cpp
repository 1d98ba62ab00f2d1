#include "console/platform.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <memory>
#include <string>

#include <windows.h>

#include "console/windows/console_events.h"

// On Windows the requests to end are the console's control events: Ctrl-C, Ctrl-Break
// and the window closing, noted with the numbers console_events gives them.
namespace {

// Windows ends the process this long after a close event's handler was called.
constexpr DWORD CLOSE_GRACE_MS = 4500;

// Once asked to end, how long the writes may still wait, in all, for their descriptors.
constexpr ULONGLONG HURRY_MS = 1000;
// What a write's thread writes at a time, so that what was taken is known when it is
// given up on.
constexpr std::size_t WRITE_CHUNK = 4096;

std::atomic<int> first_request{0};
std::atomic<int> answering{0};
// Set when the requests are no longer taken here: a closing window may then end us.
HANDLE done = nullptr;
// Set once a request has come, for the writes that wait.
HANDLE asked = nullptr;
std::atomic<bool> taking{false};

BOOL WINAPI on_request(DWORD event) {
    const bool closing =
        event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT;
    if (!closing && event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
    const int signal = closing ? console_events::HANGUP : console_events::INTERRUPT;
    int none = 0;
    if (!first_request.compare_exchange_strong(none, signal) && answering.load() == 0) {
        ::ExitProcess(128 + signal);
    }
    ::SetEvent(asked);
    // Returning from a close event ends the process: the program first gets the time
    // Windows gives to finish with the page and exit with its own status.
    if (closing && ::WaitForSingleObject(done, CLOSE_GRACE_MS) == WAIT_OBJECT_0) {
        ::Sleep(CLOSE_GRACE_MS);
    }
    return TRUE;
}

// A write to a pipe whose reader stopped, or to a console that stopped taking output,
// waits inside WriteFile: it runs on a thread of its own while the program waits for it
// with the control events, and is left behind when they give it no more time.
struct WriteJob {
    int fd = -1;
    std::string bytes;
    std::atomic<std::size_t> taken{0};
    bool written = false;
    int error = 0;
};

DWORD WINAPI run_write(void* parameter) {
    const std::unique_ptr<std::shared_ptr<WriteJob>> held(
        static_cast<std::shared_ptr<WriteJob>*>(parameter));
    WriteJob& job = **held;
    std::string_view rest = job.bytes;
    while (!rest.empty()) {
        std::size_t size = std::min(rest.size(), WRITE_CHUNK);
        // Whole UTF-8 characters, which a console takes as UTF-16.
        while (size < rest.size() && size > 1 && (rest[size] & 0xC0) == 0x80)
            --size;
        if (!write_fully(job.fd, rest.substr(0, size))) {
            job.error = errno;
            return 0;
        }
        rest.remove_prefix(size);
        job.taken = job.bytes.size() - rest.size();
    }
    job.written = true;
    return 0;
}

// The write left behind, which the next one must not overtake.
HANDLE left_behind = nullptr;

bool hurried() {
    return first_request.load() != 0 || console_events::ending() != 0;
}

DWORD hurry_wait_ms() {
    static ULONGLONG ends = 0;
    const ULONGLONG now = ::GetTickCount64();
    if (ends == 0) ends = now + HURRY_MS;
    return static_cast<DWORD>(ends > now ? ends - now : 0);
}

// Waits for the write's thread (at most `wait_ms` in all; -1: as long as it takes) until a
// request to end has come, then only until a second after the first write saw it. True
// once the thread has ended.
bool waited_for(HANDLE thread, int wait_ms) {
    const ULONGLONG give_up =
        ::GetTickCount64() + static_cast<ULONGLONG>(wait_ms < 0 ? 0 : wait_ms);
    HANDLE wake = console_events::wake_event();
    bool rang = false;
    bool ended = false;
    for (;;) {
        if (hurried()) {
            ended = ::WaitForSingleObject(thread, hurry_wait_ms()) == WAIT_OBJECT_0;
            break;
        }
        HANDLE handles[3] = {thread, nullptr, nullptr};
        DWORD count = 1;
        if (taking) handles[count++] = asked;
        if (wake) handles[count++] = wake;
        const ULONGLONG now = ::GetTickCount64();
        const DWORD timeout =
            wait_ms < 0 ? INFINITE : static_cast<DWORD>(give_up > now ? give_up - now : 0);
        const DWORD woke = ::WaitForMultipleObjects(count, handles, FALSE, timeout);
        if (woke == WAIT_OBJECT_0) ended = true;
        if (woke == WAIT_OBJECT_0 || woke == WAIT_TIMEOUT || woke >= WAIT_OBJECT_0 + count) break;
        if (handles[woke - WAIT_OBJECT_0] == wake) rang = true;
    }
    // What rang stays for whoever waits next.
    if (rang) ::SetEvent(wake);
    return ended;
}

}  // namespace

EndRequests::EndRequests() {
    first_request = 0;
    answering = 0;
    if (!done) done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!asked) asked = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(done);
    ::ResetEvent(asked);
    taking = true;
    ::SetConsoleCtrlHandler(on_request, TRUE);
}

EndRequests::~EndRequests() {
    ::SetConsoleCtrlHandler(on_request, FALSE);
    taking = false;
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

Written write_giving_way(int fd, std::string_view& rest, int wait_ms) {
    const auto gave_way = [] {
        if (!hurried()) errno = ETIMEDOUT;
        return hurried() ? Written::GaveWay : Written::Failed;
    };
    // Nothing notes a request to end (plain lines end at once at Ctrl-C): nothing to wait for.
    if (!taking && !console_events::wake_event()) {
        if (!write_fully(fd, rest, wait_ms)) return Written::Failed;
        rest = {};
        return Written::All;
    }
    if (left_behind) {
        if (!waited_for(left_behind, wait_ms)) return gave_way();
        ::CloseHandle(left_behind);
        left_behind = nullptr;
    }
    auto job = std::make_shared<WriteJob>();
    job->fd = fd;
    job->bytes = std::string(rest);
    auto* held = new std::shared_ptr<WriteJob>(job);
    HANDLE thread = ::CreateThread(nullptr, 0, run_write, held, 0, nullptr);
    if (!thread) {
        delete held;
        run_write(new std::shared_ptr<WriteJob>(job));
    } else if (!waited_for(thread, wait_ms)) {
        rest.remove_prefix(job->taken.load());
        ::CancelSynchronousIo(thread);
        left_behind = thread;
        return gave_way();
    } else {
        ::CloseHandle(thread);
    }
    rest.remove_prefix(job->taken.load());
    if (job->written) return Written::All;
    errno = job->error;
    return Written::Failed;
}
