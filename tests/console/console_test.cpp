/*
 * Drives a console with scripted keys and checks three results: the reply it returns, the text and
 * cursor left on its screen, and what it tells its display. Keys come from a string, either as
 * typed at a terminal or as from a pipe, and this decides whether editing and prompt keys work.
 * Tests that need only the screen or the plain transcript share one fixture, while others pass in
 * a display that records a single kind of call. The longer tests ask twice on the same console,
 * because a reply cut short by a prompt key can carry over to the next prompt.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/plain_display.h"
#include "support/key_text.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"

namespace {

// A console fed from bytes in memory whose plain transcript is kept.
struct Fixture {
    // With typed false the bytes count as piped input, where Ctrl-W, Ctrl-U, Ctrl-L and F1 are
    // dropped but Backspace and Delete still erase.
    explicit Fixture(const std::string& input, bool typed = false)
        : keyboard(input, typed), console(display, keyboard) {}

    // Rows count from 1. Trailing blanks go; on a blank row find_last_not_of gives npos, which
    // plus 1 wraps to 0, so the result is empty.
    std::string row(int r) const {
        const std::string text = console.screen().row_text(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    // Members are built in the order declared here: the sink before the display that writes to it,
    // and both display and keyboard before the console that uses them.
    StringSink sink;
    PlainDisplay display{sink};
    ScriptKeyboard keyboard;
    Console console;
};

// Each number is a sign or a space, its digits and one more space: "-3 ", " 0 " and " 100 " join
// into "-3  0  100", and row() trims the last space.
TEST(ConsoleNumbers, SpaceOrMinusThenDigitsThenSpace) {
    Fixture f("");
    f.console.put_number(-3);
    f.console.put_number(0);
    f.console.put_number_line(100);
    f.console.put_text("x");
    EXPECT_EQ(f.row(1), "-3  0  100");
    EXPECT_EQ(f.row(2), "x");
}

// The reply loses its outer spaces but the screen keeps them: one space after the question mark
// and the two typed ones make the three before Ann.
TEST(ConsoleAsk, QuestionModeAddsQuestionMarkAndEchoesTheReply) {
    Fixture f("  Ann Lee  \n");
    EXPECT_EQ(f.console.ask_text("Hello, what is your name", PromptMode::Question), "Ann Lee");
    EXPECT_EQ(f.row(1), "Hello, what is your name?   Ann Lee");
    EXPECT_EQ(f.console.screen().row(), 2);
    EXPECT_EQ(f.console.screen().col(), 1);
}

TEST(ConsoleAsk, PlainModeWritesThePromptAlone) {
    Fixture f("7\n");
    f.console.put_text("1. Text.");
    EXPECT_EQ(f.console.ask_number(" ", PromptMode::Plain), NumberReply{7});
    EXPECT_EQ(f.row(1), "1. Text. 7");
}

// The literal is split because a hex escape takes every hex digit that follows it: "\x7F0" would
// be read as one escape. Typing 12, erasing the 2 and typing 0 gives 10.
TEST(ConsoleAsk, BackspaceErasesTheLastCharacterOnScreenAndInTheReply) {
    Fixture f(
        "12\x7F"
        "0\n");
    EXPECT_EQ(f.console.ask_number("", PromptMode::Question), NumberReply{10});
    EXPECT_EQ(f.row(1), "? 10");
}

// Ctrl-W takes the last word together with the blanks after it: on "Ann Lee  " the first one
// leaves "Ann " and the second leaves nothing. On an empty reply each editing key does nothing, so
// the row still starts with the whole prompt.
TEST(ConsoleAsk, TerminalEditingKeysEraseWordsAndLinesButNeverThePrompt) {
    const struct {
        const char* typed;
        const char* reply;
    } cases[] = {
        {"Ann Lee\x17"
         "Bo\n",
         "Ann Bo"},
        {"Ann Lee  \x17\x17Kim\n", "Kim"},
        {"Ann\x15"
         "Bob\n",
         "Bob"},
        {"\x17\x15\x7F\x08x\n", "x"},
        {"Ann\x08\x08\x08\x08\x08z\n", "z"},
    };
    for (const auto& c : cases) {
        Fixture f(c.typed, true);
        EXPECT_EQ(f.console.ask_text("Name", PromptMode::Question), c.reply) << c.typed;
        EXPECT_EQ(f.row(1), std::string("Name? ") + c.reply) << c.typed;
    }
}

// Keeps the row of the cursor at each redraw the console asks for.
class RedrawDisplay : public Display {
  public:
    void show(const Screen&) override {}
    void finish(const Screen&) override {}
    void redraw(const Screen& screen) override {
        // The row is copied during the call, so it shows the reply as it stood when Ctrl-L
        // arrived, not the finished one.
        const std::string row = screen.row_text(screen.row());
        redrawn.push_back(row.substr(0, row.find_last_not_of(' ') + 1));
    }
    std::vector<std::string> redrawn;
};

// From a pipe Ctrl-L is dropped: the reply is the same Ann, but no redraw is asked for.
TEST(ConsoleAsk, CtrlLAtATerminalRedrawsAndKeepsTheReplyTypedSoFar) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "typed at a terminal" : "from a pipe");
        RedrawDisplay display;
        ScriptKeyboard keyboard("An\x0cn\n", typed);
        Console console(display, keyboard);
        EXPECT_EQ(console.ask_text("Name", PromptMode::Question), "Ann");
        EXPECT_EQ(display.redrawn,
                  typed ? std::vector<std::string>{"Name? An"} : std::vector<std::string>{});
    }
}

// Notes the reply as the console tells it before each key is read.
class ReplyDisplay : public Display {
  public:
    void show(const Screen&) override {}
    void finish(const Screen&) override {}
    void reply_typed(std::string_view reply, ReplyKind kind) override {
        replies.push_back((kind == ReplyKind::Number ? "number " : "text ") + std::string(reply));
    }
    std::vector<std::string> replies;
};

// From the prompt's start, the reply after each key that edits it, the kind of prompt with
// it; a prompt that a prompt key ended starts again from what was typed.
TEST(ConsoleAsk, TellsTheDisplayTheReplyAsTypedBeforeEachKey) {
    // The first prompt types An, erases the n and types l. The second ends at F1 with "1 2", which
    // is told again as the third one's start; Ctrl-W then leaves "1 ", Delete leaves "1", and 3
    // makes 13. The key that ends a prompt adds no entry of its own.
    ReplyDisplay display;
    ScriptKeyboard keyboard("An\x7Fl\r1 2" + std::string(F1_KEY) + "\x17\x7F" + "3\r", true);
    Console console(display, keyboard);
    EXPECT_EQ(console.ask_text("Name", PromptMode::Question), "Al");
    EXPECT_EQ(console.ask_number("Q", PromptMode::Question, {KeyKind::ShowScale}), NumberReply{});
    // Has to stand between the two prompts, after the one that F1 ended and before the one that
    // takes up its text.
    console.resume_reply();
    EXPECT_EQ(console.ask_number("Q", PromptMode::Question, {KeyKind::ShowScale}), NumberReply{13});
    EXPECT_EQ(display.replies,
              (std::vector<std::string>{"text ", "text A", "text An", "text A", "text Al",
                                        "number ", "number 1", "number 1 ", "number 1 2",
                                        "number 1 2", "number 1 ", "number 1", "number 13"}));
}

// When F1 is among the prompt's keys it ends the prompt and the 3 stays unread, giving "1 2". When
// it is not, F1 is passed over and typing goes on to "1 23" until Enter. Either way the cursor
// moves to the start of the next row.
TEST(ConsoleAsk, APromptKeyEndsOnlyThePromptGivenItAndKeepsWhatWasTyped) {
    const struct {
        const char* what;
        std::string typed;
        bool given;
        const char* reply;
        KeyKind ended_by;
    } cases[] = {
        {"given", "1 2" + std::string(F1_KEY) + "3\r", true, "1 2", KeyKind::ShowScale},
        {"not given", "1 2" + std::string(F1_KEY) + "3\r", false, "1 23", KeyKind::Enter},
        {"on an empty reply", std::string(F1_KEY) + "3\r", true, "", KeyKind::ShowScale},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.typed, true);
        const PromptKeys none{};
        const PromptKeys scale{KeyKind::ShowScale};
        EXPECT_EQ(f.console.ask_text("Q", PromptMode::Question, c.given ? scale : none), c.reply);
        EXPECT_EQ(f.console.prompt_key(), c.ended_by);
        const std::string row = std::string("Q? ") + c.reply;
        // Trimmed the way row() trims, since with an empty reply the expected text would otherwise
        // end in the prompt's space.
        EXPECT_EQ(f.row(1), row.substr(0, row.find_last_not_of(' ') + 1));
        EXPECT_EQ(f.console.screen().row(), 2);
        EXPECT_EQ(f.console.screen().col(), 1);
    }
}

// The plain lines show each prompt's reply as it was taken, after every edit.
TEST(ConsoleAsk, TheNextPromptResumesWhatAPromptKeyEndedOnlyWhenAsked) {
    const struct {
        const char* what;
        std::string typed;
        bool resume;
        const char* second_reply;
    } cases[] = {
        {"resumed and typed on", "1" + std::string(F1_KEY) + "0\r", true, "10"},
        {"resumed, and erased into",
         "12" + std::string(F1_KEY) +
             "\x7F\x7F"
             "3\r",
         true, "3"},
        {"resumed, and erased with Ctrl-U", "12" + std::string(F1_KEY) + "\x15" + "3\r", true, "3"},
        {"resumed, and erased with Ctrl-W", "1 2" + std::string(F1_KEY) + "\x17" + "3\r", true,
         "1 3"},
        {"resumed, redrawn and erased into", "12" + std::string(F1_KEY) + "\x0C\x7F" + "3\r", true,
         "13"},
        {"not resumed", "1" + std::string(F1_KEY) + "0\r", false, "0"},
        {"resumed after Enter: nothing kept", "1\r0\r", true, "0"},
    };
    // Without resume_reply the second prompt starts empty, and after a prompt ended by Enter the
    // call has nothing to bring back. Resumed text can be edited like typed text: "1 2" less its
    // last word, then 3, is "1 3".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.typed, true);
        const std::string first_reply =
            f.console.ask_text("", PromptMode::Question, {KeyKind::ShowScale});
        if (c.resume) f.console.resume_reply();
        EXPECT_EQ(f.console.ask_text("", PromptMode::Question, {KeyKind::ShowScale}),
                  c.second_reply);
        EXPECT_EQ(f.row(2), std::string("? ") + c.second_reply);
        EXPECT_EQ(f.console.prompt_key(), KeyKind::Enter);
        f.console.finish();
        // The first line keeps the reply as F1 left it, even where the second prompt went on to
        // erase that text.
        EXPECT_EQ(f.sink.data, "? " + first_reply + "\n? " + c.second_reply + "\n");
    }
}

// Three full rows of 80 hold 240 characters, so a reply cut at 255 leaves 15 on row 4. The surplus
// is dropped up to the line end and does not leak into the next prompt.
TEST(ConsoleAsk, ALongReplyWrapsAtColumn80AndIsCutAt255Characters) {
    Fixture f(std::string(300, 'a') + "\nnext\n");
    const std::string reply = f.console.ask_text("", PromptMode::Plain);
    EXPECT_EQ(reply, std::string(MAX_REPLY, 'a'));
    EXPECT_EQ(f.row(4), std::string(MAX_REPLY - 240, 'a'));
    EXPECT_EQ(f.console.ask_text("", PromptMode::Plain), "next");
}

// The end of input finishes a line already begun, as Enter would. Only a prompt that finds nothing
// left to read throws, and it does so again at each further prompt.
TEST(ConsoleAsk, EndOfInputAtAPromptThrowsButALastLineWithoutLineEndCounts) {
    Fixture f("last");
    EXPECT_EQ(f.console.ask_text("", PromptMode::Plain), "last");
    EXPECT_THROW(f.console.ask_text("", PromptMode::Plain), InputEnded);
    EXPECT_THROW(f.console.ask_number("", PromptMode::Plain), InputEnded);
}

// The input holds a title sequence, a clear-screen sequence, a colour sequence begun by a C1
// control in UTF-8, and a lone control byte; Bob alone remains. The cells are then scanned one by
// one, because a control could sit on a row the reply never touched.
TEST(ConsoleAsk, ControlsAndEscapesNeverReachTheScreen) {
    Fixture f(
        "\x1B]2;evil\x07\x1B[2J\xC2\x9B"
        "1mBob\x01\n");
    EXPECT_EQ(f.console.ask_text("", PromptMode::Plain), "Bob");
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const unsigned char ch = f.console.screen().cell(r, c).ch;
            EXPECT_TRUE(ch >= 0x20 && ch != 0x7F) << r << "," << c;
        }
    }
}

// The clock is passed in as a function, so the expected date does not depend on the day the test
// runs.
TEST(ConsoleStamp, TheDateOfTheClock) {
    StringSink sink;
    PlainDisplay display{sink};
    ScriptKeyboard keyboard("");
    // Noon UTC, so the date is the same in every time zone within twelve hours.
    Console console(display, keyboard, [] { return std::time_t{1798372800}; });
    EXPECT_EQ(console.stamp_text(), "2026-12-27");
}

}  // namespace
