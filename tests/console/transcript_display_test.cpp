#include "console/transcript_display.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/string_sink.h"

namespace {

// The display on the terminal, noting what reached it.
class NotingDisplay : public Display {
  public:
    explicit NotingDisplay(std::vector<std::string>& calls) : calls_(calls) {}
    void show(const Screen&) override { calls_.push_back("show"); }
    void redraw(const Screen&) override { calls_.push_back("redraw"); }
    void pause(const Screen&, std::chrono::milliseconds,
               const std::function<bool()>& redraw_typed) override {
        calls_.push_back(redraw_typed && redraw_typed() ? "pause, redraw typed" : "pause");
    }
    void finish(const Screen&) override { calls_.push_back("finish"); }

  private:
    std::vector<std::string>& calls_;
};

// The terminal gets what the user must see at once, Ctrl-L's redraw included; the plain
// lines wait for the end.
TEST(TranscriptDisplay, TheTerminalGetsEveryCallAndTheLinesComeOnceAtTheEnd) {
    std::vector<std::string> calls;
    StringSink transcript;
    TranscriptDisplay display(std::make_unique<NotingDisplay>(calls), transcript);
    Screen screen;
    screen.put_char('A');
    display.show(screen);
    display.redraw(screen);
    display.pause(screen, std::chrono::milliseconds(1), [] { return true; });
    EXPECT_EQ(transcript.data, "");
    display.finish(screen);
    EXPECT_EQ(calls, (std::vector<std::string>{"show", "redraw", "pause, redraw typed", "finish"}));
    EXPECT_EQ(transcript.data, "A\n");
}

// The lines for a reader beside the screen, such as a web page's live region.
struct BesideTheScreen {
    std::vector<std::string> calls;
    StringSink lines;
    TranscriptDisplay display{std::make_unique<NotingDisplay>(calls), lines, Charset{},
                              TranscriptDisplay::Lines::AtEachWait};
    Screen screen;
};

// For a reader beside the screen (a web page's live region) the lines go out at each wait,
// the prompt with them, and what is left at the end.
TEST(TranscriptDisplay, LinesForAReaderBesideTheScreenGoOutAtEachWait) {
    BesideTheScreen f;
    for (const char c : std::string("Name? "))
        f.screen.put_char(static_cast<unsigned char>(c));
    f.display.show(f.screen);
    f.display.before_wait(f.screen);
    EXPECT_EQ(f.lines.data, "Name? ");
    f.screen.put_char('A');
    f.screen.new_line();
    f.display.after_input(f.screen, false);
    f.screen.put_char('B');
    f.display.finish(f.screen);
    EXPECT_EQ(f.lines.data, "Name? A\nB\n");
}

// A pause shows the reader beside the screen all it holds, below the cursor too (the
// title's credits while the title is shown), each row once.
TEST(TranscriptDisplay, APauseSendsAReaderBesideTheScreenAllItShows) {
    BesideTheScreen f;
    f.screen.locate(3, 1);
    f.screen.put_char('C');
    f.screen.locate(2, 1);
    f.screen.put_char('T');
    f.display.pause(f.screen, std::chrono::milliseconds(1), {});
    EXPECT_EQ(f.lines.data, "\nT\nC\n");
    f.display.pause(f.screen, std::chrono::milliseconds(1), {});
    f.screen.locate(4, 1);
    f.screen.put_char('N');
    f.display.finish(f.screen);
    EXPECT_EQ(f.lines.data, "\nT\nC\nN\n");
    EXPECT_EQ(f.calls, (std::vector<std::string>{"pause", "pause", "finish"}));
}

}  // namespace
