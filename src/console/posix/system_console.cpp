#include "console/platform.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string_view>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/fd_keyboard.h"
#include "console/plain_display.h"
#include "console/posix/spool/spool_printer.h"
#include "console/posix/terminal/capabilities.h"
#include "console/posix/terminal/session.h"
#include "console/posix/terminal/terminal_display.h"
#include "console/posix/terminal/terminal_keyboard.h"
#include "console/stream_console.h"
#include "console/transcript_display.h"

namespace {

bool set_and_not(const char* value, std::string_view unless) {
    return value != nullptr && *value != '\0' && value != unless;
}

// A terminal that cannot place its cursor as the renderer does gets plain lines.
bool terminal_can_draw(const char* term, const TerminalCaps& caps) {
    return set_and_not(term, "dumb") && caps.addresses_cursor;
}

bool colour_wanted() {
    return !set_and_not(std::getenv("NO_COLOR"), "");
}

// The terminal standard input is, opened for drawing on; -1 when it is none.
int keyboard_terminal() {
    if (!isatty(STDIN_FILENO)) return -1;
    const char* name = ttyname(STDIN_FILENO);
    return name == nullptr ? -1 : ::open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
}

// The display drawn on `out_fd`, with the keyboard that goes with it.
std::unique_ptr<Display> drawn_on(int out_fd, ByteSink& sink, const TerminalCaps& caps,
                                  const Charset& charset, std::unique_ptr<Keyboard>& keyboard) {
    auto session = std::make_unique<TerminalSession>(STDIN_FILENO, out_fd);
    if (session->raw()) {
        keyboard = std::make_unique<TerminalKeyboard>(
            STDIN_FILENO, session->wake_fd(), session->edit_keys(), charset, caps.function_keys);
    } else {
        // Replies come as lines from a pipe or a file; the console shows them.
        keyboard = std::make_unique<FdKeyboard>(STDIN_FILENO, false, charset);
    }
    return std::make_unique<TerminalDisplay>(sink, std::move(session), colour_wanted(), caps,
                                             GlyphEncoder(charset, caps.line_drawing));
}

// The terminal typed at, opened for drawing on; closed once the display is done with it.
class OpenedTerminal : public FdSink {
  public:
    explicit OpenedTerminal(int fd) : FdSink(fd), fd_(fd) {}
    ~OpenedTerminal() override { ::close(fd_); }
    OpenedTerminal(const OpenedTerminal&) = delete;
    OpenedTerminal& operator=(const OpenedTerminal&) = delete;

  private:
    int fd_;
};

}  // namespace

std::unique_ptr<SystemConsole> make_system_console(ConsoleOutput output, const Charset& charset,
                                                   std::function<void(int error)> on_output_error) {
    auto sink = std::make_unique<FdSink>(STDOUT_FILENO, std::move(on_output_error));
    std::unique_ptr<FdSink> terminal;
    std::unique_ptr<Display> display;
    std::unique_ptr<Keyboard> keyboard;
    // The entry is read once, here, for everything drawn.
    const char* term = std::getenv("TERM");
    const TerminalCaps caps = terminal_caps(term);
    const bool automatic = output == ConsoleOutput::Automatic && terminal_can_draw(term, caps);
    int terminal_fd = -1;
    if (automatic && isatty(STDOUT_FILENO)) {
        display = drawn_on(STDOUT_FILENO, *sink, caps, charset, keyboard);
    } else if (automatic && (terminal_fd = keyboard_terminal()) >= 0) {
        // Typed at a terminal with the output going elsewhere: the user still sees the
        // screens, and standard output gets them as plain lines.
        terminal = std::make_unique<OpenedTerminal>(terminal_fd);
        display = std::make_unique<TranscriptDisplay>(
            drawn_on(terminal_fd, *terminal, caps, charset, keyboard), *sink,
            charset.off_terminal());
    } else {
        display = std::make_unique<PlainDisplay>(*sink, charset.off_terminal());
        const bool typed = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        keyboard = std::make_unique<FdKeyboard>(STDIN_FILENO, typed, charset);
    }
    return std::make_unique<StreamConsole>(std::move(sink), std::move(terminal), std::move(display),
                                           std::move(keyboard));
}

std::unique_ptr<KeptPagePrinter> make_system_printer(SpoolSettings settings) {
    return std::make_unique<SpoolPrinter>(std::move(settings));
}

// A write that fails, to a reader that left or past a file-size limit, says so with EPIPE
// or EFBIG instead of ending the program, and is answered as every failed write. A
// standard descriptor the program was started without gets /dev/null opened the wrong way
// round: it still fails as a closed one does (EBADF), but no file opened later can take
// its number and receive what was meant for it.
void prepare_standard_streams() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int held = ::open("/dev/null", (fd == STDIN_FILENO ? O_WRONLY : O_RDONLY));
        if (held >= 0 && held != fd) ::close(held);
    }
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void end_by_signal(int signal) {
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}

int broken_pipe_signal() {
    return SIGPIPE;
}
