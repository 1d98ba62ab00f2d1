#include "console/system_console.h"

#include <cstdlib>
#include <string_view>

#include <unistd.h>

#include "console/fd_keyboard.h"
#include "console/plain_display.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/display.h"
#include "console/terminal/keyboard.h"
#include "console/terminal/session.h"

namespace {

bool set_and_not(const char* name, std::string_view unless) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && value != unless;
}

bool drawn_on_terminal() {
    return isatty(STDOUT_FILENO) && set_and_not("TERM", "dumb");
}

bool colour_wanted() {
    return !set_and_not("NO_COLOR", "");
}

}  // namespace

SystemConsole::SystemConsole(ConsoleOutput output, Charset charset,
                             std::function<void(int error)> on_output_error) {
    sink_ = std::make_unique<FdSink>(STDOUT_FILENO, std::move(on_output_error));
    const TerminalCaps caps = terminal_caps(std::getenv("TERM"));
    // A terminal that cannot place its cursor as the renderer does gets plain lines.
    if (output == ConsoleOutput::Automatic && drawn_on_terminal() && caps.addresses_cursor) {
        auto session = std::make_unique<TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
        if (session->raw()) {
            keyboard_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, session->wake_fd(),
                                                           session->edit_keys(), charset);
        } else {
            // Replies come as lines from a pipe or a file; the console shows them.
            keyboard_ = std::make_unique<FdKeyboard>(STDIN_FILENO, false, charset);
        }
        display_ = std::make_unique<TerminalDisplay>(
            *sink_, std::move(session), colour_wanted(), caps,
            GlyphEncoder(charset, terminal_line_drawing(std::getenv("TERM"))));
    } else {
        display_ = std::make_unique<PlainDisplay>(*sink_, charset);
        const bool typed = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        keyboard_ = std::make_unique<FdKeyboard>(STDIN_FILENO, typed, charset);
    }
    console_ = std::make_unique<Console>(*display_, *keyboard_);
}

SystemConsole::~SystemConsole() = default;
