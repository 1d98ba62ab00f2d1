// The built program on an 8-bit terminal: run in a Latin-1 locale on a pseudo-terminal
// of its own, shown by libvterm with UTF-8 off; and through luit, which shows a Latin-1
// program on a UTF-8 terminal as a user of one sees it.

#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "support/locale_installed.h"
#include "support/pty_program.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"
#include "support/terminal_check.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

constexpr const char* LOCALE = "en_US.ISO-8859-1";
constexpr const char* LUIT = "/usr/bin/luit";
constexpr milliseconds FIRST_LIMIT{20000};
constexpr milliseconds LIMIT{5000};

const std::vector<std::string> ENVIRONMENT = {"TERM=xterm-256color", std::string("LANG=") + LOCALE,
                                              "PATH=/nonexistent"};

// Terminal row `row` as UTF-8 text, trailing blanks left out.
std::string row_text(const std::string& output, int row, bool utf8) {
    VtermTerminal terminal(25, 80, utf8);
    terminal.feed(output);
    std::string text;
    for (int c = 1; c <= 80; ++c)
        cp437::append_utf8(text, terminal.cell(row, c).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The top of the title's box: a line from column 21 to 61.
bool shows_box_top(const std::string& output, bool utf8) {
    std::string top(20, ' ');
    top += "┌";
    for (int k = 0; k < 39; ++k)
        top += "─";
    top += "┐";
    return row_text(output, 9, utf8) == top;
}

const std::string PROMPT = "Hello, what is your name?";

TEST(EightBitTerminal, GetsTheBoxAsLinesAndReadsTypedLatin1) {
    if (!locale_installed(LOCALE))
        GTEST_SKIP() << LOCALE << " is not installed; scripts/deps.sh test makes it";
    PtyProgram program({TALIVORNEXA_BINARY}, ENVIRONMENT, 25, 80);
    const auto& out = program.output();
    ASSERT_TRUE(program.wait_until([&] { return shows_box_top(out, false); }, FIRST_LIMIT))
        << row_text(out, 9, false);
    ASSERT_TRUE(program.wait_until([&] { return row_text(out, 1, false) == PROMPT; }, FIRST_LIMIT));
    const std::size_t typed_at = out.size();
    program.type("Ren\xE9\r");
    // libvterm shows the upper half of Latin-1 as ASCII; the byte itself is checked.
    const std::string greeting = "Hello Reni, nice to see you.";
    ASSERT_TRUE(
        program.wait_until([&] { return row_text(out, 1, false).starts_with(greeting); }, LIMIT))
        << row_text(out, 1, false);
    EXPECT_NE(out.find('\xE9', typed_at), std::string::npos);
    program.terminate();
    program.wait_exit(LIMIT);
    EXPECT_EQ(high_controls(out), "");
}

TEST(EightBitTerminal, ThroughLuitShowsTheBoxAndTheTypedName) {
    if (!locale_installed(LOCALE))
        GTEST_SKIP() << LOCALE << " is not installed; scripts/deps.sh test makes it";
    if (access(LUIT, X_OK) != 0)
        GTEST_SKIP() << LUIT << " is missing; scripts/deps.sh test installs it";
    PtyProgram program({LUIT, "-encoding", "ISO-8859-1", "--", TALIVORNEXA_BINARY}, ENVIRONMENT, 25,
                       80);
    const auto& out = program.output();
    ASSERT_TRUE(program.wait_until([&] { return shows_box_top(out, true); }, FIRST_LIMIT))
        << row_text(out, 9, true);
    ASSERT_TRUE(program.wait_until([&] { return row_text(out, 1, true) == PROMPT; }, FIRST_LIMIT));
    program.type("Ren\xC3\xA9\r");
    const std::string greeting = "Hello René, nice to see you.";
    EXPECT_TRUE(
        program.wait_until([&] { return row_text(out, 1, true).starts_with(greeting); }, LIMIT))
        << row_text(out, 1, true);
    program.terminate();
}

// Typed at the terminal with standard output to a file: the terminal shows the screens,
// and the file gets them as plain lines in the same set.
TEST(EightBitTerminal, TheTranscriptOfATypedRunIsInLatin1) {
    if (!locale_installed(LOCALE))
        GTEST_SKIP() << LOCALE << " is not installed; scripts/deps.sh test makes it";
    TemporaryFolder folder;
    const std::string transcript = (folder.path / "transcript.txt").string();
    const std::string command =
        std::string("exec ") + TALIVORNEXA_BINARY + " > '" + transcript + "'";
    PtyProgram program({"/bin/sh", "-c", command}, ENVIRONMENT, 25, 80);
    const auto& out = program.output();
    ASSERT_TRUE(program.wait_until([&] { return row_text(out, 1, false) == PROMPT; }, FIRST_LIMIT));
    program.type("Ren\xE9\r");
    ASSERT_TRUE(program.wait_until(
        [&] { return row_text(out, 1, false).starts_with("Hello Reni, nice"); }, LIMIT));
    program.terminate();
    program.wait_exit(LIMIT);
    const std::string lines = read_file(transcript).value_or("(no transcript)");
    const std::string box_top = std::string(20, ' ') + "+" + std::string(39, '=') + "+\n";
    EXPECT_NE(lines.find(box_top), std::string::npos) << lines;
    EXPECT_NE(lines.find("\nHello Ren\xE9, nice to see you."), std::string::npos) << lines;
    EXPECT_EQ(high_controls(lines), "");
}

}  // namespace
