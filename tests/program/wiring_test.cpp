// The built program in each way a run can be wired: standard input and output each a
// terminal, a file or a pipe. Every reply shows once, after its prompt, on the terminal
// the user looks at, and once in what is written to a file or pipe, as it was taken.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "content/statement_table.h"
#include "run/questionnaire.h"
#include "support/key_text.h"
#include "support/pty_program.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

// Taller than the screen, so that the rows below it take what follows the run.
constexpr int ROWS = 30;
constexpr int COLS = 80;
constexpr milliseconds LIMIT{10000};

// Run by bash with $P the program, $I the replies as lines, $O the file written, $E the
// program's standard error; the exit status is the program's.
struct Wiring {
    const char* name;
    const char* command;
    bool typed;    // the replies are typed at the terminal, else read from $I
    bool drawn;    // the user sees the screens drawn on the terminal
    bool written;  // $O gets the screens as plain lines
    bool echoed;   // the terminal shows what $O gets too (tee)
    // F1 ends the refused 4 in place of Enter, and the 4 it keeps is taken back with
    // Backspace before the next reply: what $O gets is the same.
    bool scale_asked = false;
};

const Wiring WIRINGS[] = {
    {"terminal in, terminal out", "exec \"$P\" 2>\"$E\"", true, true, false, false},
    {"terminal in, file out", "exec \"$P\" 2>\"$E\" >\"$O\"", true, true, true, false},
    {"terminal in, pipe out", "\"$P\" 2>\"$E\" | tee \"$O\"; exit ${PIPESTATUS[0]}", true, true,
     true, true},
    {"file in, terminal out", "exec \"$P\" 2>\"$E\" <\"$I\"", false, true, false, false},
    {"pipes both ways", "cat \"$I\" | \"$P\" 2>\"$E\" | cat >\"$O\"; exit ${PIPESTATUS[1]}", false,
     false, true, false},
    {"terminal in, file out, a reply edited after F1", "exec \"$P\" 2>\"$E\" >\"$O\"", true, true,
     true, false, true},
};

// The name and the first statements, one reply off the scale among them; the input ends
// at the next statement.
std::vector<std::string> replies() {
    const std::vector<std::string>& whole = whole_run_replies();
    return {whole.begin(), whole.begin() + 9};
}

// The replies typed, with F1 and Backspace at the refused 4 where `scale_asked`.
std::vector<std::string> typed_keys(const std::vector<std::string>& replies, bool scale_asked) {
    std::vector<std::string> keys = typed_replies(replies);
    if (!scale_asked) return keys;
    const auto refused = std::find(keys.begin(), keys.end(), std::string("4").append(ENTER_KEY));
    *refused = std::string("4").append(F1_KEY);
    *(refused + 1) = std::string("\x7f").append(*(refused + 1));
    return keys;
}

std::string with_crlf(const std::string& lines) {
    std::string out;
    for (const char c : lines)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

std::string rows_differ(const VtermTerminal& terminal, const Screen& screen) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string shown;
        for (int c = 1; c <= SCREEN_COLS; ++c)
            cp437::append_utf8(shown, terminal.cell(r, c).ch);
        const std::string want = cp437::to_utf8(screen.row_text(r));
        if (shown != want) return "row " + std::to_string(r) + " shows '" + shown + "'";
    }
    return "";
}

TEST(Wiring, EveryReplyShowsOnceAfterItsPromptAndIsWrittenOnce) {
    const std::vector<std::string> typed = replies();
    std::string lines;
    for (const std::string& reply : typed)
        lines += reply + "\n";
    // The program's own plain lines for these replies, the input ending after them.
    const std::string transcript = model_plain_lines(lines, false);
    ASSERT_NE(transcript.find("Hello, what is your name? Robin\n"), std::string::npos);

    for (const Wiring& wiring : WIRINGS) {
        SCOPED_TRACE(wiring.name);
        const std::vector<std::string> keys = typed_keys(typed, wiring.scale_asked);
        std::vector<Screen> screens;
        for (std::size_t k = 0; k <= keys.size(); ++k)
            screens.push_back(model_screen_after({keys.begin(), keys.begin() + k}));
        const TemporaryFolder folder;
        const std::string in = (folder.path / "replies").string();
        const std::string out = (folder.path / "written").string();
        const std::string err = (folder.path / "stderr").string();
        { std::ofstream(in, std::ios::binary) << lines; }
        PtyProgram program(
            {"/bin/bash", "-c", wiring.command},
            {"PATH=/usr/bin:/bin", "TERM=xterm-256color", "P=" + std::string(TALIVORNEXA_BINARY),
             "I=" + in, "O=" + out, "E=" + err},
            ROWS, COLS);
        std::size_t seen_up_to = 0;
        if (wiring.typed) {
            const TypedRun run = type_at_prompts(program, ROWS, COLS, keys, screens, LIMIT);
            ASSERT_TRUE(run.failure.empty()) << run.failure;
            VtermTerminal terminal(ROWS, COLS);
            std::size_t fed = 0;
            for (std::size_t k = 0; k < run.checkpoints.size(); ++k) {
                terminal.feed(
                    std::string_view(program.output()).substr(fed, run.checkpoints[k] - fed));
                fed = run.checkpoints[k];
                EXPECT_EQ(terminal_differs(terminal, screens[k], true), "") << "at prompt " << k;
            }
            // The input ends at the prompt after the last reply.
            ASSERT_TRUE(program.wait_until(
                [&] {
                    VtermTerminal now(ROWS, COLS);
                    now.feed(program.output());
                    return terminal_differs(now, screens.back(), true).empty();
                },
                LIMIT))
                << program.output();
            seen_up_to = program.output().size();
            program.type("\x04");
        }
        EXPECT_EQ(program.wait_exit(LIMIT), 1) << read_file(err).value_or("");
        EXPECT_EQ(read_file(err).value_or(""),
                  "talivornexa: the input ended before the questionnaire was finished\n");

        const std::string& shown = program.output();
        if (wiring.drawn) {
            VtermTerminal terminal(ROWS, COLS);
            terminal.feed(wiring.echoed ? shown.substr(0, seen_up_to) : shown);
            EXPECT_EQ(rows_differ(terminal, screens.back()), "") << "the last screen";
        } else {
            EXPECT_EQ(shown, "") << "no terminal is shown anything";
        }
        if (wiring.written) {
            EXPECT_EQ(read_file(out).value_or("(none)"), transcript);
        }
        if (wiring.echoed) {
            EXPECT_TRUE(shown.substr(seen_up_to).ends_with(with_crlf(transcript)))
                << "the transcript after the screens, once the run is over";
        }
    }
}

}  // namespace
