// The editing keys at a prompt are the terminal's own, as `stty` set them before the
// program started: typed into the built program on a pseudo-terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/pty_program.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

// Row 1 of the screen as the terminal shows it, trailing blanks left out.
std::string first_row(const std::string& output) {
    VtermTerminal terminal(25, 80);
    terminal.feed(output);
    std::string text;
    for (int c = 1; c <= 80; ++c)
        text += static_cast<char>(terminal.cell(1, c).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

struct Case {
    const char* settings;  // stty arguments
    const char* typed;
    const char* shown;  // the name prompt's row once the name is typed
};

TEST(TerminalEditKeys, ComeFromTheTerminalsSettings) {
    const Case cases[] = {
        {"sane",
         "Xy\x15"
         "Ann Lee\x17"
         "Bo\x7f"
         "b",
         "Hello, what is your name? Ann Bb"},
        {"kill ^X werase ^B erase ^H",
         "Q\x15"
         "Ann\x18"
         "Ann Lee\x02"
         "Bo\x08"
         "b",
         "Hello, what is your name? Ann Bb"},
    };
    for (const Case& c : cases) {
        const std::string command =
            std::string("stty ") + c.settings + " && exec " + TALIVORNEXA_BINARY;
        PtyProgram program({"/bin/sh", "-c", command},
                           {"TERM=xterm-256color", "PATH=/usr/bin:/bin"}, 25, 80);
        const auto prompt_up = [&] { return first_row(program.output()).ends_with("name?"); };
        ASSERT_TRUE(program.wait_until(prompt_up, milliseconds(20000))) << c.settings;
        program.type(c.typed);
        const auto typed = [&] { return first_row(program.output()) == c.shown; };
        EXPECT_TRUE(program.wait_until(typed, milliseconds(5000)))
            << c.settings << ": " << first_row(program.output());
        program.terminate();
    }
}

}  // namespace
