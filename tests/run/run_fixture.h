#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/plain_display.h"
#include "console/printer.h"
#include "content/statement_table.h"
#include "run/run_state.h"
#include "run/statement_loop.h"
#include "support/memory_printer.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"

// Shows the screen as plain lines, and keeps a copy of the screen at every prompt and
// at every pause, so that a test can look at screens that are gone by the end.
class RecordingDisplay : public Display {
  public:
    struct Pause {
        Screen screen;
        std::chrono::milliseconds duration;
    };

    explicit RecordingDisplay(ByteSink& sink) : plain_(sink) {}

    void show(const Screen& screen) override {
        shown.push_back(screen);
        plain_.show(screen);
    }
    void before_wait(const Screen&) override {}
    void after_input(const Screen& screen, bool echoed) override {
        plain_.after_input(screen, echoed);
    }
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>&) override {
        pauses.push_back({screen, duration});
    }
    void before_scroll(const Screen& screen) override { plain_.before_scroll(screen); }
    void before_clear(const Screen& screen) override { plain_.before_clear(screen); }
    void finish(const Screen& screen) override { plain_.finish(screen); }

    std::vector<Screen> shown;
    std::vector<Pause> pauses;

  private:
    PlainDisplay plain_;
};

// Noon UTC on 2026-12-27, the same date in every time zone within twelve hours.
constexpr std::time_t FIXED_TIME = 1798372800;
constexpr std::string_view FIXED_STAMP = "2026-12-27";

// A run's console fed from a script, with a fixed clock, a printer in memory and the
// state a run keeps. `typed`: the script as typed at a raw terminal (F1 counts).
struct RunFixture {
    explicit RunFixture(std::string_view input, bool typed = false)
        : keyboard(input, typed), console(display, keyboard, [] { return FIXED_TIME; }) {}

    // Every line shown so far, trailing spaces trimmed as the plain display does.
    std::vector<std::string> transcript() {
        console.finish();
        std::vector<std::string> lines;
        std::size_t start = 0;
        while (start < sink.data.size()) {
            const std::size_t end = sink.data.find('\n', start);
            lines.push_back(sink.data.substr(start, end - start));
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return lines;
    }

    // Statements 1 to `count`, as the run asks them.
    void ask_statements(int count) {
        for (state.current = 1; state.current <= count; ++state.current) {
            ask_statement(state, table, console);
        }
    }

    StringSink sink;
    RecordingDisplay display{sink};
    ScriptKeyboard keyboard;
    Console console;
    MemoryPrinter printer;
    RunState state;
    StatementTable table;
};

// A screen row as written in a test, padded to the full 80 columns.
inline std::string full_row(std::string_view text) {
    std::string row(text);
    row.resize(SCREEN_COLS, ' ');
    return row;
}

// Every cell of the row from column `from` to `to` in these colours.
inline void expect_colors(const Screen& screen, int row, int from, int to, int fg, int bg) {
    for (int c = from; c <= to; ++c) {
        EXPECT_EQ(screen.cell(row, c).fg, fg) << row << "," << c;
        EXPECT_EQ(screen.cell(row, c).bg, bg) << row << "," << c;
    }
}
