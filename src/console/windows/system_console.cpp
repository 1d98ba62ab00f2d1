#include "console/system_console.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/fd_keyboard.h"
#include "console/plain_display.h"
#include "console/windows/console_display.h"
#include "console/windows/console_events.h"
#include "console/windows/console_keyboard.h"
#include "console/windows/console_line_keyboard.h"
#include "console/windows/console_session.h"
#include "console/windows/console_text_sink.h"

namespace {

// Before main: the standard streams are read and written byte for byte, so that a
// transcript, --help, the messages and the replies read from a file are the same bytes as
// on Linux, LF line ends included (a console takes LF as a line end too).
const bool binary_streams = [] {
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
    return true;
}();

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

bool set_and_is(const char* name, std::string_view value) {
    const char* found = std::getenv(name);
    return found != nullptr && found == value;
}

bool colour_wanted() {
    const char* value = std::getenv("NO_COLOR");
    return value == nullptr || *value == '\0';
}

// Plain lines end the run at Ctrl-C as the default action of a signal does elsewhere,
// with the same exit status; there is no console state to give back.
BOOL WINAPI end_plain_run(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    ::ExitProcess(128 + (interrupt ? console_events::INTERRUPT : console_events::HANGUP));
}

}  // namespace

SystemConsole::SystemConsole(ConsoleOutput output) {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
    const bool typed = is_console(in);
    // Windows sets no TERM; one set to "dumb" (an editor's shell, say) still asks for lines.
    if (output == ConsoleOutput::Automatic && is_console(out) && !set_and_is("TERM", "dumb")) {
        auto session = std::make_unique<ConsoleSession>(typed ? in : nullptr, out);
        if (typed) {
            keyboard_ = std::make_unique<ConsoleKeyboard>(in, session->wake_event());
        } else {
            // Replies come as lines from a pipe or a file; the console shows them.
            keyboard_ = std::make_unique<FdKeyboard>(_fileno(stdin), false);
        }
        display_ = std::make_unique<ConsoleDisplay>(std::move(session), colour_wanted());
    } else {
        ::SetConsoleCtrlHandler(end_plain_run, TRUE);
        if (is_console(out)) {
            sink_ = std::make_unique<ConsoleTextSink>(out);
        } else {
            sink_ = std::make_unique<FdSink>(_fileno(stdout));
        }
        display_ = std::make_unique<PlainDisplay>(*sink_);
        if (typed) {
            keyboard_ = std::make_unique<ConsoleLineKeyboard>(in);
        } else {
            keyboard_ = std::make_unique<FdKeyboard>(_fileno(stdin), false);
        }
    }
    console_ = std::make_unique<Console>(*display_, *keyboard_);
}

SystemConsole::~SystemConsole() = default;

// No signal ends a Windows process: the exit status alone says what ended the run.
void end_by_signal(int /*signal*/) {}
