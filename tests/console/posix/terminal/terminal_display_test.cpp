/*
 * Runs a TerminalDisplay against a fake terminal and judges it by the bytes it writes. A test
 * changes the Screen, queues events or sets hooks in the state it shares with the fake, then calls
 * the display, whose output gathers in a string sink. To see what a user would see, the gathered
 * bytes are replayed into a fresh emulator and compared with the Screen. Events must be queued
 * before the display call that is to meet them, or from a hook that runs during it.
 */
#include "console/posix/terminal/terminal_display.h"

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "console/byte_sink.h"
#include "console/keyboard.h"
#include "support/string_sink.h"
#include "support/terminal_caps_sets.h"
#include "support/terminal_check.h"
#include "support/vterm_terminal.h"

namespace {

// A terminal that the test drives: it hands out the events queued for it, and
// everything the display writes goes into an emulator of the current size.
class FakeTerminal : public TerminalControl {
  public:
    // Lives outside the fake because the display owns the fake through a unique_ptr; the test
    // keeps this part to steer the terminal and to read what was asked of it, even after the
    // display is gone.
    struct Shared {
        TerminalSize size;
        std::deque<TerminalEvents> events;
        std::vector<std::chrono::milliseconds> waits;
        std::function<void()> on_wait;
        std::function<void()> on_suspend;
        std::string leave_bytes;
        int suspends = 0;
        bool released = false;
        bool line_feed_returns = false;
    };

    explicit FakeTerminal(Shared& shared) : shared_(shared) {}
    TerminalSize size() override { return shared_.size; }
    bool line_feed_returns() override { return shared_.line_feed_returns; }
    // Hands out one queued entry per call, oldest first, and a default TerminalEvents once the
    // queue is empty, so a queued signal is met once.
    TerminalEvents take_events() override {
        if (shared_.events.empty()) return {};
        const TerminalEvents events = shared_.events.front();
        shared_.events.pop_front();
        return events;
    }
    // Returns without sleeping unless the hook sleeps, so tests don't spend the time asked for.
    // The duration is recorded before the hook runs: during the first wait the hook already sees
    // waits.size() == 1.
    void wait(std::chrono::milliseconds duration) override {
        shared_.waits.push_back(duration);
        if (shared_.on_wait) shared_.on_wait();
    }
    void suspend() override {
        ++shared_.suspends;
        if (shared_.on_suspend) shared_.on_suspend();
    }
    // The bytes are recorded, not written. Where a test finds them in the sink, it was the display
    // that sent them.
    void set_leave_bytes(std::string_view bytes) override { shared_.leave_bytes = bytes; }
    void release() override { shared_.released = true; }

  private:
    Shared& shared_;
};

struct Fixture {
    explicit Fixture(TerminalSize size = {}) {
        // Set before the display is built, so that the fake reports the right size from the first
        // call on.
        shared.size = size;
        display.emplace(sink, std::make_unique<FakeTerminal>(shared), true, every_sequence(true));
        screen.set_colors(3, 1);
        screen.clear();
        for (const char c : std::string("Hello, what is your name? "))
            screen.put_char(c);
    }

    // What a terminal of the current size shows after all the bytes sent since `from`.
    bool terminal_shows_screen(std::size_t from = 0) const {
        // The emulator starts blank, so with a `from` past earlier output the check passes only if
        // the later bytes repaint the whole text by themselves. Characters and the cursor are
        // compared, colours are not.
        VtermTerminal terminal(shared.size.rows, shared.size.cols);
        const std::string_view sent = std::string_view(sink.data).substr(from);
        // The emulator gets the bytes as they come out of the terminal's output, which adds the CR
        // where line_feed_returns is set; a bare line feed would leave the cursor in its column.
        terminal.feed(shared.line_feed_returns ? as_received(sent) : std::string(sent));
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            for (int c = 1; c <= SCREEN_COLS; ++c) {
                if (terminal.cell(r, c).ch != static_cast<char32_t>(screen.cell(r, c).ch))
                    return false;
            }
        }
        return terminal.cursor_row() == screen.row() && terminal.cursor_col() == screen.col();
    }

    // The sink and the shared state are declared ahead of the display so that they are destroyed
    // after it: its destructor still writes to the one and releases the fake that refers to the
    // other.
    StringSink sink;
    FakeTerminal::Shared shared;
    std::optional<TerminalDisplay> display;
    Screen screen;
};

TEST(TerminalDisplay, EachUpdateIsOneWriteAndNoChangeWritesNothing) {
    Fixture f;
    f.display->show(f.screen);
    EXPECT_EQ(f.sink.writes, 1);
    EXPECT_TRUE(f.terminal_shows_screen());
    f.display->show(f.screen);
    EXPECT_EQ(f.sink.writes, 1);
    f.screen.put_char('A');
    const std::size_t before = f.sink.data.size();
    f.display->before_wait(f.screen);
    EXPECT_EQ(f.sink.writes, 2);
    // The new write opens with the letter itself: the cursor already stood there, so no move comes
    // first.
    EXPECT_EQ(f.sink.data[before], 'A');
}

TEST(TerminalDisplay, AnEndingSignalEndsTheRunAndFinishHandsTheTerminalBack) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        Fixture f;
        f.display->show(f.screen);
        f.shared.events.push_back(TerminalEvents{.ending_signal = signal});
        f.screen.put_char('A');
        try {
            f.display->before_wait(f.screen);
            ADD_FAILURE() << "no Interrupted for signal " << signal;
        } catch (const Interrupted& interrupted) {
            EXPECT_EQ(interrupted.signal, signal);
        }
        // Counted after the throw, so the one further write is finish's own.
        const int writes = f.sink.writes;
        f.display->finish(f.screen);
        EXPECT_EQ(f.sink.writes, writes + 1);
        EXPECT_TRUE(f.shared.released);
        // Needed for the next check too: rfind gives npos, the largest value, for missing leave
        // bytes, and any position of the 'A' would then compare as less.
        EXPECT_NE(f.sink.data.find(f.shared.leave_bytes), std::string::npos);
        EXPECT_LT(f.sink.data.rfind('A'), f.sink.data.rfind(f.shared.leave_bytes))
            << "the typed key was drawn before the terminal was handed back";
    }
}

TEST(TerminalDisplay, CtrlZHandsTheTerminalBackThenRedrawsEverything) {
    Fixture f;
    f.display->show(f.screen);
    // Runs inside the show below, at the moment of suspension, when the leave bytes must already
    // be the last thing sent.
    f.shared.on_suspend = [&] {
        EXPECT_TRUE(f.sink.data.ends_with(f.shared.leave_bytes));
        f.sink.write("\x1b[2J$ jobs\r\n[1]+ Stopped\r\n$ fg\r\n");  // the shell meanwhile
    };
    f.shared.events.push_back(TerminalEvents{.stop = true});
    // The Screen has not changed since the last show, so what is drawn here comes from the stop
    // alone. The replay includes the shell's clearing and text, which a drawing of mere
    // differences would leave standing.
    f.display->show(f.screen);
    EXPECT_EQ(f.shared.suspends, 1);
    EXPECT_TRUE(f.terminal_shows_screen());
}

TEST(TerminalDisplay, AResizeRedrawsForTheNewSize) {
    // Smaller than the 25 by 80 screen both ways, so the whole screen cannot show until the
    // resize; the comparison waits for that.
    Fixture f({24, 70});
    for (int i = 0; i < SCREEN_ROWS; ++i)
        f.screen.new_line();
    f.screen.put_char('x');
    f.display->show(f.screen);
    f.shared.size = {30, 100};
    f.shared.events.push_back(TerminalEvents{.resized = true});
    const std::size_t before = f.sink.data.size();
    f.display->show(f.screen);
    EXPECT_TRUE(f.terminal_shows_screen(before));
    EXPECT_NE(f.shared.leave_bytes.find("\x1b[26H"), std::string::npos)
        << "an exit below the text, now that there is room";
}

// A line end is the line feed alone where the terminal's output adds the CR, else CR LF;
// after a stop the output is asked again, since whoever stopped the program may have set it.
TEST(TerminalDisplay, LineEndsGoAsTheTerminalsOutputPassesThem) {
    Fixture f;
    f.screen.new_line();
    for (const char c : std::string("Yes= 1"))
        f.screen.put_char(c);
    f.display->show(f.screen);
    EXPECT_NE(f.sink.data.find("\r\n"), std::string::npos);
    f.shared.line_feed_returns = true;
    f.shared.events.push_back(TerminalEvents{.resumed = true});
    const std::size_t before = f.sink.data.size();
    f.display->show(f.screen);
    EXPECT_NE(f.sink.data.find('\n', before), std::string::npos);
    EXPECT_EQ(f.sink.data.find("\r\n", before), std::string::npos);
    // Replayed from `before`, since the earlier bytes were sent under the other line-end setting.
    EXPECT_TRUE(f.terminal_shows_screen(before));
}

TEST(TerminalDisplay, APauseWaitsAtMostItsDurationAndASignalEndsIt) {
    Fixture f;
    f.display->pause(f.screen, std::chrono::milliseconds(30), {});
    ASSERT_FALSE(f.shared.waits.empty());
    // The fake's waits return at once, so the pause may ask for more than one; the first is the
    // one held to the full duration.
    EXPECT_LE(f.shared.waits.front(), std::chrono::milliseconds(30));
    EXPECT_TRUE(f.terminal_shows_screen());

    f.shared.waits.clear();
    f.shared.on_wait = [&] { f.shared.events.push_back(TerminalEvents{.ending_signal = SIGINT}); };
    EXPECT_THROW(f.display->pause(f.screen, std::chrono::hours(1), {}), Interrupted);
    // One wait, though an hour was asked for: the signal queued during it is noticed as soon as it
    // returns.
    EXPECT_EQ(f.shared.waits.size(), 1u);
}

// What another program might leave on the terminal: text, a colour, the cursor moved.
constexpr std::string_view GARBAGE = "\x1b[31;44m\x1b[3;7Hwall: going down\x1b[20;50H";

TEST(TerminalDisplay, CtrlLAtAPromptDrawsEveryCellAndTheCursorAgain) {
    Fixture f;
    f.display->show(f.screen);
    f.sink.write(GARBAGE);
    // Makes sure the garbage did spoil the picture; otherwise the check after the redraw would
    // prove nothing.
    ASSERT_FALSE(f.terminal_shows_screen());
    f.display->redraw(f.screen);
    EXPECT_TRUE(f.terminal_shows_screen());
}

TEST(TerminalDisplay, CtrlLDuringAPauseRedrawsAndThePauseGoesOn) {
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "Ctrl-L typed" : "nothing typed");
        Fixture f;
        f.display->show(f.screen);
        // Written, and the key typed, while the pause waits the first time; the second
        // wait lasts out the pause.
        f.shared.on_wait = [&] {
            if (f.shared.waits.size() == 1) {
                f.sink.write(GARBAGE);
            } else {
                // Really sleeps, so that the pause's time is over when this wait returns and no
                // third one follows.
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        };
        int looks = 0;
        // Says yes on the second look alone, so a look taken before the garbage is written cannot
        // use up the key. With nothing typed it stays false, the garbage remains and the final
        // comparison must fail.
        const auto redraw_typed = [&] { return typed && ++looks == 2; };
        f.display->pause(f.screen, std::chrono::milliseconds(200), redraw_typed);
        EXPECT_EQ(f.shared.waits.size(), 2u);
        // The screen's cursor is where the pause left it, so the whole check applies.
        EXPECT_EQ(f.terminal_shows_screen(), typed);
    }
}

TEST(TerminalDisplay, GoneWithoutFinishItStillHandsTheTerminalBack) {
    Fixture f;
    f.display->show(f.screen);
    // Destroys the display as an unwinding exception would, with no call to finish.
    f.display.reset();
    EXPECT_TRUE(f.shared.released);
    EXPECT_TRUE(f.sink.data.ends_with(f.shared.leave_bytes));
}

}  // namespace
