#include "console/windows/console_events.h"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace console_events {
namespace {

// Windows ends the process this long after a close event's handler was called.
constexpr DWORD CLOSE_GRACE_MS = 4500;

std::atomic<int> noted{0};
HANDLE wake = nullptr;
// Set once the program has put the console back, so a close event may end it.
HANDLE released = nullptr;
// The main thread, whose blocking read of a pipe a control event cuts short.
HANDLE main_thread = nullptr;

RestoreState restore{};
std::atomic<LONG> restore_x{0};
std::atomic<LONG> restore_y{0};
std::atomic<int> armed{0};
LPTOP_LEVEL_EXCEPTION_FILTER previous_filter = nullptr;
std::terminate_handler previous_terminate = nullptr;
bool hooks_installed = false;

void note(int signal) {
    // A second one while the first is still waiting to be seen: the program is stuck
    // somewhere, so end now.
    if (noted.exchange(signal) != 0) {
        emergency_restore();
        ::ExitProcess(128 + signal);
    }
    ::SetEvent(wake);
    if (main_thread) ::CancelSynchronousIo(main_thread);
}

BOOL WINAPI on_control(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            note(INTERRUPT);
            return TRUE;
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            note(HANGUP);
            // Returning ends the process: the program gets the time Windows gives to
            // put the console back and exit with its own status.
            if (::WaitForSingleObject(released, CLOSE_GRACE_MS) == WAIT_OBJECT_0) {
                ::Sleep(CLOSE_GRACE_MS);
            }
            emergency_restore();
            return TRUE;
        default:
            return FALSE;
    }
}

LONG WINAPI on_crash(EXCEPTION_POINTERS* exception) {
    emergency_restore();
    return previous_filter ? previous_filter(exception) : EXCEPTION_CONTINUE_SEARCH;
}

void on_terminate() {
    emergency_restore();
    if (previous_terminate) previous_terminate();
    std::abort();
}

void at_exit() {
    emergency_restore();
}

// Once for the process: they only act while armed.
void install_hooks() {
    if (hooks_installed) return;
    hooks_installed = true;
    previous_filter = ::SetUnhandledExceptionFilter(on_crash);
    previous_terminate = std::set_terminate(on_terminate);
    std::atexit(at_exit);
}

}  // namespace

void install() {
    install_hooks();
    if (!wake) wake = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!released) released = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!main_thread) {
        ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(),
                          &main_thread, 0, FALSE, DUPLICATE_SAME_ACCESS);
    }
    noted = 0;
    ::ResetEvent(released);
    ::SetConsoleCtrlHandler(on_control, TRUE);
}

void uninstall() {
    disarm_restore();
    ::SetConsoleCtrlHandler(on_control, FALSE);
    if (released) ::SetEvent(released);
}

HANDLE wake_event() {
    return wake;
}

int ending() {
    return noted.load();
}

void arm_restore(const RestoreState& state) {
    restore = state;
    armed = 1;
}

void set_restore_cursor(COORD position) {
    restore_x = position.X;
    restore_y = position.Y;
}

void disarm_restore() {
    armed = 0;
}

void emergency_restore() {
    if (armed.exchange(0) == 0) return;
    if (restore.input) ::SetConsoleMode(restore.input, restore.input_mode);
    ::SetConsoleMode(restore.output, restore.output_mode);
    ::SetConsoleTextAttribute(restore.output, restore.attributes);
    const COORD cursor{static_cast<SHORT>(restore_x.load()), static_cast<SHORT>(restore_y.load())};
    ::SetConsoleCursorPosition(restore.output, cursor);
    ::SetConsoleCursorInfo(restore.output, &restore.cursor);
}

}  // namespace console_events
