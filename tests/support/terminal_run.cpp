#include "support/terminal_run.h"

#include <memory>

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/posix/terminal/control.h"
#include "console/posix/terminal/terminal_display.h"
#include "console/printer.h"
#include "run/questionnaire.h"
#include "support/memory_printer.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"

namespace {

// A terminal of the screen's size that never signals and never needs to be given back,
// its line feeds sent as CR LF as raw mode leaves them.
class QuietTerminal : public TerminalControl {
  public:
    TerminalSize size() override { return {}; }
    bool line_feed_returns() override { return true; }
    TerminalEvents take_events() override { return {}; }
    void wait(std::chrono::milliseconds) override {}
    void suspend() override {}
    void set_leave_bytes(std::string_view) override {}
    void release() override {}
};

// Hands out the script's keys one at a time and lets the display draw before each.
class TypingKeyboard : public Keyboard {
  public:
    explicit TypingKeyboard(const std::string& script) : script_(script) {}
    Key next_key(const std::function<void()>& before_wait) override {
        before_wait();
        const Key key = script_.next_key(before_wait);
        last_was_char = key.kind == KeyKind::Char;
        return key;
    }
    bool last_was_char = false;

  private:
    ScriptKeyboard script_;
};

// The terminal display, with a copy of the screen and the bytes sent at each draw. A
// pause draws once, as the real one does when its time runs out, without the wait.
class RecordingDisplay : public Display {
  public:
    RecordingDisplay(StringSink& sink, TerminalRun& run, const TypingKeyboard& keyboard,
                     TerminalCaps caps)
        : sink_(sink),
          run_(run),
          keyboard_(keyboard),
          terminal_(sink, std::make_unique<QuietTerminal>(), true, caps) {}

    void show(const Screen& screen) override {
        record(screen, false, [&] { terminal_.show(screen); });
    }
    void before_wait(const Screen& screen) override {
        record(screen, keyboard_.last_was_char, [&] { terminal_.before_wait(screen); });
    }
    void pause(const Screen& screen, std::chrono::milliseconds,
               const std::function<bool()>& redraw_typed) override {
        record(screen, false,
               [&] { terminal_.pause(screen, std::chrono::milliseconds(0), redraw_typed); });
    }
    void finish(const Screen& screen) override {
        record(screen, false, [&] { terminal_.finish(screen); });
    }

  private:
    template <typename Draw>
    void record(const Screen& screen, bool char_echo, Draw draw) {
        const std::size_t before = sink_.data.size();
        draw();
        run_.frames.push_back(screen);
        run_.char_echo.push_back(char_echo);
        run_.frame_bytes.push_back(received_size(sink_.data.substr(before)));
        run_.frame_ends.push_back(sink_.data.size());
    }

    StringSink& sink_;
    TerminalRun& run_;
    const TypingKeyboard& keyboard_;
    TerminalDisplay terminal_;
};

}  // namespace

TerminalRun run_on_terminal(const std::string& script, TerminalCaps caps) {
    TerminalRun run;
    StringSink sink;
    TypingKeyboard keyboard(script);
    RecordingDisplay display(sink, run, keyboard, caps);
    Console console(display, keyboard);
    MemoryPrinter printer;
    run_questionnaire(console, printer);
    console.finish();
    run.total = wire_count(sink.data);
    run.output = std::move(sink.data);
    return run;
}
