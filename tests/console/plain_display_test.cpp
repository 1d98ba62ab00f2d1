/*
 * Drives a Console with scripted replies and checks the exact bytes that a PlainDisplay sends to a
 * string sink. Text reaches the sink late, when the program is about to wait, clears the screen or
 * finishes, so most tests end with finish() before they compare.
 */
#include "console/plain_display.h"

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"

namespace {

struct Fixture {
    explicit Fixture(const std::string& input = "") : keyboard(input), console(display, keyboard) {}

    // Members are built in this order: the display needs the sink, and the console needs both the
    // display and the keyboard.
    StringSink sink;
    PlainDisplay display{sink};
    ScriptKeyboard keyboard;
    Console console;
};

TEST(PlainDisplay, ShowsTheCurrentRowUpToTheCursorSoThePromptIsSeen) {
    Fixture f;
    f.console.put_line("first   ");
    f.console.put_text("Name? ");
    f.display.show(f.console.screen());
    // show() by itself writes nothing here; before_wait() brings the prompt out before a reply is
    // awaited.
    EXPECT_EQ(f.sink.writes, 0);
    f.display.before_wait(f.console.screen());
    // The blanks after "first" are dropped, but the one after "Name?" stays because the cursor
    // stands behind it.
    EXPECT_EQ(f.sink.data, "first\nName? ");
    f.console.put_line("Ann");
    f.console.finish();
    EXPECT_EQ(f.sink.data, "first\nName? Ann\n");
}

TEST(PlainDisplay, RepliesReadFromAPipeAppearOnceAfterTheirPrompt) {
    Fixture f("Ann\n7\n");
    f.console.ask_text("Name", PromptMode::Question);
    f.console.put_text("1. Text.");
    f.console.ask_number(" ", PromptMode::Plain);
    f.console.finish();
    EXPECT_EQ(f.sink.data, "Name? Ann\n1. Text. 7\n");
}

TEST(PlainDisplay, EveryRowThatScrollsOffIsWrittenOnce) {
    Fixture f;
    std::string expected;
    for (int i = 1; i <= 60; ++i) {
        f.console.put_line("line " + std::to_string(i));
        expected += "line " + std::to_string(i) + "\n";
    }
    f.console.finish();
    EXPECT_EQ(f.sink.data, expected);
    EXPECT_EQ(f.sink.data.find('\x1b'), std::string::npos);
}

TEST(PlainDisplay, ClearWritesTheScreenDownToItsLastTextRowAsItStands) {
    Fixture f;
    f.console.put_line("top");
    f.console.put_line("");
    f.console.put_line("box");
    // Row 2, column 3, counted from 1, so the X lands behind two blanks.
    f.console.locate(2, 3);
    f.console.put_text("X");
    // The cursor goes far below the text, yet no empty rows follow "box" in the output.
    f.console.locate(20, 1);
    f.console.clear_screen();
    f.console.put_line("after");
    f.console.finish();
    EXPECT_EQ(f.sink.data, "top\n  X\nbox\nafter\n");
}

TEST(PlainDisplay, RepliesTheTerminalEchoedAreNotWrittenAgain) {
    Fixture f;
    f.console.put_text("Name? ");
    f.display.show(f.console.screen());
    f.console.put_line("Ann");
    // With true the terminal has already shown "Ann" and its line end, so neither is in the
    // output.
    f.display.after_input(f.console.screen(), true);
    f.console.put_line("Hello");
    f.console.finish();
    EXPECT_EQ(f.sink.data, "Name? Hello\n");
}

TEST(PlainDisplay, CodePage437CellsGoOutAsUtf8) {
    Fixture f;
    f.console.put_line("\xC9\xCD\xBB caf\x82");
    f.console.finish();
    EXPECT_EQ(f.sink.data, "╔═╗ café\n");
}

}  // namespace
