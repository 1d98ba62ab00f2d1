/*
 * Picks the display and keyboard that fit standard input and output, and joins them in one
 * Console. The display writes through sink_, so the sink is made first and, being declared
 * earlier, destroyed after it.
 */
#include "console/system_console.h"

#include <csignal>
#include <cstdlib>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "console/fd_keyboard.h"
#include "console/plain_display.h"
#include "console/terminal/capabilities.h"
#include "console/terminal/display.h"
#include "console/terminal/keyboard.h"
#include "console/terminal/session.h"

namespace {

// A variable set to an empty string counts as not set.
bool set_and_not(const char* name, std::string_view unless) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' && value != unless;
}

bool drawn_on_terminal() {
    return isatty(STDOUT_FILENO) && set_and_not("TERM", "dumb");
}

bool colour_wanted() {
    // Any non-empty NO_COLOR turns colour off, even "0".
    return !set_and_not("NO_COLOR", "");
}

}  // namespace

SystemConsole::SystemConsole(ConsoleOutput output) {
    sink_ = std::make_unique<FdSink>(STDOUT_FILENO);
    if (output == ConsoleOutput::Automatic && drawn_on_terminal()) {
        // The keyboard takes its wake-up descriptor and edit keys from the session, so it has to
        // be made before the session is moved into the display.
        auto session = std::make_unique<TerminalSession>(STDIN_FILENO, STDOUT_FILENO);
        if (session->raw()) {
            keyboard_ = std::make_unique<TerminalKeyboard>(STDIN_FILENO, session->wake_fd(),
                                                           session->edit_keys());
        } else {
            // Replies come as lines from a pipe or a file; the console shows them.
            keyboard_ = std::make_unique<FdKeyboard>(STDIN_FILENO, false);
        }
        display_ = std::make_unique<TerminalDisplay>(*sink_, std::move(session), colour_wanted(),
                                                     terminal_caps(std::getenv("TERM")));
    } else {
        display_ = std::make_unique<PlainDisplay>(*sink_);
        const bool typed = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
        keyboard_ = std::make_unique<FdKeyboard>(STDIN_FILENO, typed);
    }
    console_ = std::make_unique<Console>(*display_, *keyboard_);
}

SystemConsole::~SystemConsole() = default;

void end_by_signal(int signal) {
    // The default action is restored before the signal is unblocked, so that one already pending
    // ends the process too. Were the signal still blocked, raise() would only leave it pending and
    // the process would go on.
    std::signal(signal, SIG_DFL);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
}
