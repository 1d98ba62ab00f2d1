// F1 as the terminal's own terminfo entry spells it, typed into the built program on a
// pseudo-terminal: where that is no form other terminals send (ESC [ M on the BSD and
// SCO consoles, which would read as a mouse report), it still shows the scale.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console/posix/terminal/capabilities.h"
#include "support/pty_program.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

TEST(TerminalFunctionKeys, F1IsTheEntrysOwnKf1) {
    // The whole run's keys up to its first F1 and the rest of that reply after it, which
    // a mouse report would swallow.
    std::vector<std::string> steps = whole_run_keys();
    const auto f1 = std::find_if(steps.begin(), steps.end(), [](const std::string& step) {
        return step.find(F1_KEY) != std::string::npos;
    });
    ASSERT_NE(f1, steps.end());
    steps.erase(f1 + 2, steps.end());
    const Screen want = model_screen_after(steps);

    for (const char* term : {"cons25", "scoansi", "sun"}) {
        const TerminalCaps caps = terminal_caps(term);
        const std::string kf1 = caps.function_keys[0];
        ASSERT_FALSE(kf1.empty()) << term << " has no kf1";
        std::string typed = joined(steps);
        typed.replace(typed.find(F1_KEY), F1_KEY.size(), kf1);

        const TemporaryFolder no_programs;
        PtyProgram program({TALIVORNEXA_BINARY},
                           {"PATH=" + no_programs.path.string(), "TERM=" + std::string(term)}, 25,
                           80);
        std::string wrong;
        const auto shows = [&](const Screen& screen) {
            return [&] {
                VtermTerminal terminal(25, 80);
                terminal.feed(program.output());
                wrong = terminal_differs(terminal, screen, caps.colors > 0);
                return wrong.empty();
            };
        };
        ASSERT_TRUE(program.wait_until(shows(model_screen_after({})), milliseconds(20000)))
            << term << ", the name prompt: " << wrong;
        program.type(typed);
        EXPECT_TRUE(program.wait_until(shows(want), milliseconds(20000))) << term << ": " << wrong;
        program.terminate();
    }
}

}  // namespace
