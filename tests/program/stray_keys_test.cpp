// Keys no prompt takes, typed right before a reply into the built program on a
// pseudo-terminal: Alt keys that begin a control sequence or string, a mouse report left
// on by another program, 8-bit introducers, the Linux console's function keys, and the
// keys a terminal driver may keep for itself. Each reply after them still lands, and the
// screen goes on: at every prompt it is the one the replies alone give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/pty_program.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

struct Stray {
    const char* name;
    std::string bytes;
};

// In this order before the replies of a whole run, the first before the name: Alt+[ or a
// mouse report followed at once by a letter would make a sequence of it, as on any
// terminal, so these come before numbers.
const std::vector<Stray> STRAYS = {
    {"Alt+]", "\x1b]"},
    {"Alt+[", "\x1b["},
    {"Alt+Shift+P", "\x1bP"},
    {"Alt+Shift+X", "\x1bX"},
    {"Alt+^", "\x1b^"},
    {"Alt+_", "\x1b_"},
    {"an X10 mouse report", "\x1b[M !!"},
    {"an X10 mouse report far right", "\x1b[M#\xe0\xff"},
    {"an 8-bit CSI",
     "\x9b"
     "5~"},
    {"an 8-bit CSI in UTF-8",
     "\xc2\x9b"
     "5~"},
    {"an 8-bit OSC in UTF-8", "\xc2\x9d"},
    {"the Linux console's F2", "\x1b[[B"},
    {"Ctrl-S", "\x13"},
    {"Ctrl-Q", "\x11"},
    {"Ctrl-V", "\x16"},
    {"Ctrl-O", "\x0f"},
};

TEST(StrayKeys, TheReplyTypedAfterEachStillLands) {
    const std::vector<std::string>& replies = whole_run_replies();
    ASSERT_GT(replies.size(), STRAYS.size());
    std::vector<std::string> typed = typed_replies(replies);
    const std::vector<Screen> screens = model_screens(typed);
    for (std::size_t k = 0; k < STRAYS.size(); ++k)
        typed[k] = STRAYS[k].bytes + typed[k];

    const TemporaryFolder no_programs;
    PtyProgram program({TALIVORNEXA_BINARY},
                       {"PATH=" + no_programs.path.string(), "TERM=xterm-256color"}, 25, 80);
    const TypedRun run =
        type_at_prompts(program, 25, 80, typed, screens, std::chrono::milliseconds(10000));
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    EXPECT_EQ(program.wait_exit(std::chrono::milliseconds(10000)), 0);

    // The screen at the prompt after each stray: the reply before it came out as typed.
    VtermTerminal terminal(25, 80);
    std::size_t fed = 0;
    for (std::size_t k = 1; k <= STRAYS.size(); ++k) {
        terminal.feed(std::string_view(program.output()).substr(fed, run.checkpoints[k] - fed));
        fed = run.checkpoints[k];
        EXPECT_EQ(terminal_differs(terminal, screens[k], true), "")
            << "after " << STRAYS[k - 1].name << " and '" << replies[k - 1] << "'";
    }
}

}  // namespace
