#include "console/system_console.h"

#include <unistd.h>

#include "console/fd_keyboard.h"
#include "console/plain_display.h"

SystemConsole::SystemConsole() {
    sink_ = std::make_unique<FdSink>(STDOUT_FILENO);
    display_ = std::make_unique<PlainDisplay>(*sink_);
    const bool typed = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    keyboard_ = std::make_unique<FdKeyboard>(STDIN_FILENO, typed);
    console_ = std::make_unique<Console>(*display_, *keyboard_);
}

SystemConsole::~SystemConsole() = default;
