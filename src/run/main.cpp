#include <cstdio>

#include "console/system_console.h"

int main() {
    SystemConsole system;
    Console& console = system.console();
    console.console_setup();
    console.clear_screen();
    const std::string name = console.ask_text("Hello, what is your name", PromptMode::Question);
    console.put_line("Hello " + name);
    console.finish();
    return 0;
}
