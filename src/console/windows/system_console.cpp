#include "console/platform.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/fd_keyboard.h"
#include "console/plain_display.h"
#include "console/stream_console.h"
#include "console/transcript_display.h"
#include "console/windows/console_display.h"
#include "console/windows/console_events.h"
#include "console/windows/console_keyboard.h"
#include "console/windows/console_line_keyboard.h"
#include "console/windows/console_session.h"
#include "console/windows/print_spooler.h"

namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && ::GetConsoleMode(handle, &mode);
}

HANDLE handle_of(int fd) {
    return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Windows sets no TERM; one set to "dumb" (an editor's shell, say) still asks for lines.
bool console_can_draw() {
    const char* term = std::getenv("TERM");
    return term == nullptr || std::string_view(term) != "dumb";
}

bool colour_wanted() {
    const char* value = std::getenv("NO_COLOR");
    return value == nullptr || *value == '\0';
}

// The console standard input belongs to, opened for drawing on; -1 when it is none.
int keyboard_console() {
    if (!is_console(::GetStdHandle(STD_INPUT_HANDLE))) return -1;
    HANDLE output =
        ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, 0, nullptr);
    if (output == INVALID_HANDLE_VALUE) return -1;
    const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(output), _O_BINARY);
    if (fd < 0) ::CloseHandle(output);
    return fd;
}

// Plain lines end the run at Ctrl-C as the default action of a signal does elsewhere,
// with the same exit status; there is no console state to give back.
BOOL WINAPI end_plain_run(DWORD event) {
    const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    ::ExitProcess(128 + (interrupt ? console_events::INTERRUPT : console_events::HANGUP));
}

// The display drawn on `out_fd`, with the keyboard that goes with it. The cells go to the
// console through its API, not as bytes through a sink, and no terminfo entry describes a
// console.
std::unique_ptr<Display> drawn_on(int out_fd, const Charset& charset,
                                  std::unique_ptr<Keyboard>& keyboard) {
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    const bool typed = is_console(in);
    auto session = std::make_unique<ConsoleSession>(typed ? in : nullptr, handle_of(out_fd));
    if (typed) {
        keyboard = std::make_unique<ConsoleKeyboard>(in, session->wake_event());
    } else {
        // Replies come as lines from a pipe or a file; the console shows them.
        keyboard = std::make_unique<FdKeyboard>(_fileno(stdin), false, charset);
    }
    return std::make_unique<ConsoleDisplay>(std::move(session), colour_wanted());
}

// The console typed at, opened for drawing on; closed once the display is done with it.
class OpenedConsole : public FdSink {
  public:
    explicit OpenedConsole(int fd) : FdSink(fd), fd_(fd) {}
    ~OpenedConsole() override { ::_close(fd_); }
    OpenedConsole(const OpenedConsole&) = delete;
    OpenedConsole& operator=(const OpenedConsole&) = delete;

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<SystemConsole> make_system_console(ConsoleOutput output, const Charset& charset,
                                                   std::function<void(int error)> on_output_error) {
    const int out_fd = _fileno(stdout);
    auto sink = std::make_unique<FdSink>(out_fd, std::move(on_output_error));
    std::unique_ptr<FdSink> console;
    std::unique_ptr<Display> display;
    std::unique_ptr<Keyboard> keyboard;
    const bool automatic = output == ConsoleOutput::Automatic && console_can_draw();
    HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
    int console_fd = -1;
    if (automatic && is_console(handle_of(out_fd))) {
        display = drawn_on(out_fd, charset, keyboard);
    } else if (automatic && (console_fd = keyboard_console()) >= 0) {
        // Typed at a console with the output going elsewhere: the user still sees the
        // screens, and standard output gets them as plain lines.
        console = std::make_unique<OpenedConsole>(console_fd);
        display = std::make_unique<TranscriptDisplay>(drawn_on(console_fd, charset, keyboard),
                                                      *sink, charset);
    } else {
        ::SetConsoleCtrlHandler(end_plain_run, TRUE);
        display = std::make_unique<PlainDisplay>(*sink, charset);
        if (is_console(in)) {
            // The console's own line editing and echo.
            keyboard = std::make_unique<ConsoleLineKeyboard>(in);
        } else {
            keyboard = std::make_unique<FdKeyboard>(_fileno(stdin), false, charset);
        }
    }
    return std::make_unique<StreamConsole>(std::move(sink), std::move(console), std::move(display),
                                           std::move(keyboard));
}

std::unique_ptr<KeptPagePrinter> make_system_printer(SpoolSettings settings) {
    return std::make_unique<WindowsPrinter>(std::move(settings));
}

// The standard streams are read and written byte for byte, so that a transcript, --help,
// the messages and the replies read from a file are the same bytes as on Linux, LF line
// ends included (a console takes LF as a line end too). A write to a reader that has gone
// fails with EPIPE here anyway: Windows has no signal for it.
void prepare_standard_streams() {
    for (FILE* stream : {stdin, stdout, stderr})
        _setmode(_fileno(stream), _O_BINARY);
}

// No signal ends a Windows process: the exit status alone says what ended the run.
void end_by_signal(int /*signal*/) {}

int broken_pipe_signal() {
    return 0;
}
