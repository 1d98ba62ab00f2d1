// A whole questionnaire, title to closing screen, on whatever bytes the fuzzer makes up
// as the keyboard input. Aborts when something that must hold for any input does not.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/plain_display.h"
#include "console/posix/terminal/renderer.h"
#include "console/printer.h"
#include "console/text_output.h"
#include "content/scoring.h"
#include "content/statement_table.h"
#include "content/value_category.h"
#include "run/questionnaire.h"
#include "run/run_state.h"
#include "support/memory_printer.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"
#include "support/terminal_caps_sets.h"

namespace {

void require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "invariant failed: %s\n", what);
    std::abort();
}

bool is_control(unsigned char ch) {
    return ch < 0x20 || ch == 0x7F;
}

// Splits UTF-8 text into code points; aborts on a malformed sequence.
std::vector<char32_t> code_points(std::string_view text) {
    std::vector<char32_t> points;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        require(lead < 0x80 || lead >= 0xC2, "valid UTF-8 lead byte");
        require(i + extra < text.size(), "complete UTF-8 sequence");
        char32_t point = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            require((next & 0xC0) == 0x80, "valid UTF-8 continuation byte");
            point = (point << 6) | (next & 0x3F);
        }
        points.push_back(point);
        i += extra + 1;
    }
    return points;
}

// What a terminal gets can only make it draw: UTF-8 with no C1 control, no C0 control
// but line end, return and backspace, and every escape a complete CSI sequence.
void check_terminal_bytes(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            require(i + 1 < bytes.size() && bytes[i + 1] == '[', "every escape is a CSI");
            std::size_t j = i + 2;
            while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F)
                ++j;
            require(j < bytes.size() && bytes[j] >= 0x40 && bytes[j] <= 0x7E,
                    "every CSI is complete");
            i = j;
        } else if (b < 0x20 || b == 0x7F) {
            require(b == '\n' || b == '\r' || b == '\b', "no other control byte");
        }
    }
    for (char32_t point : code_points(bytes)) {
        require(point < 0x80 || point >= 0xA0, "no C1 control to the terminal");
    }
}

// Checks the screen each time the console hands it over, then shows it as plain lines
// as the program does on a pipe; nothing takes time. Every cell the user could see is
// looked at once: a row as a scroll takes it off the top, the whole screen before a
// clear and at the end, and the echo rows as a reply is typed.
class CheckingDisplay : public Display {
  public:
    CheckingDisplay(ByteSink& sink, TerminalSize terminal, bool color, TerminalCaps caps)
        : plain_(sink), renderer_(terminal, color, caps) {}

    void show(const Screen& screen) override {
        check_cursor(screen);
        ++prompts;
        plain_.show(screen);
    }
    void before_wait(const Screen& screen) override {
        check_cursor(screen);
        check_rows(screen, std::max(1, screen.row() - 1), screen.row());
        plain_.before_wait(screen);
    }
    void after_input(const Screen& screen, bool echoed) override {
        check_cursor(screen);
        plain_.after_input(screen, echoed);
    }
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override {
        check_cursor(screen);
        plain_.pause(screen, duration, redraw_typed);
    }
    void before_scroll(const Screen& screen) override {
        check_cursor(screen);
        check_rows(screen, 1, 1);
        plain_.before_scroll(screen);
    }
    void before_clear(const Screen& screen) override {
        check_cursor(screen);
        check_rows(screen, 1, SCREEN_ROWS);
        plain_.before_clear(screen);
        draw(screen);
    }
    void finish(const Screen& screen) override {
        check_cursor(screen);
        check_rows(screen, 1, SCREEN_ROWS);
        plain_.finish(screen);
        draw(screen);
        check_terminal_bytes(renderer_.leave());
    }

    int prompts = 0;

  private:
    static void check_cursor(const Screen& screen) {
        require(screen.row() >= 1 && screen.row() <= SCREEN_ROWS, "cursor row on the screen");
        require(screen.col() >= 1 && screen.col() <= SCREEN_COLS, "cursor column on the screen");
    }
    static void check_rows(const Screen& screen, int first, int last) {
        for (int r = first; r <= last; ++r) {
            for (int c = 1; c <= SCREEN_COLS; ++c) {
                require(!is_control(screen.cell(r, c).ch), "no control character on the screen");
            }
        }
    }

    // Each screen the run leaves, drawn on a terminal over the one before (drawing at
    // every prompt would slow the fuzzer tenfold).
    void draw(const Screen& screen) { check_terminal_bytes(renderer_.draw(screen, true)); }

    PlainDisplay plain_;
    TerminalRenderer renderer_;
};

// Hands out the script's keys one at a time, as a terminal delivers them, so that each
// typed key is echoed and shown before the next.
class KeyByKeyboard : public Keyboard {
  public:
    explicit KeyByKeyboard(std::string_view bytes) : script_(bytes) {}
    Key next_key(const std::function<void()>& before_wait) override {
        before_wait();
        return script_.next_key(before_wait);
    }

  private:
    ScriptKeyboard script_;
};

// What reaches standard output in plain mode: UTF-8 lines with no control character
// but the line end, C1 codes included.
void check_transcript(std::string_view out) {
    for (char32_t point : code_points(out)) {
        const bool c1 = point >= 0x80 && point < 0xA0;
        require(point == '\n' || (point >= 0x20 && point != 0x7F && !c1),
                "no control character in the transcript");
    }
}

std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        require(end != std::string_view::npos, "every printed line ends");
        lines.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// One page: the header with the name, the date, two blank lines, the ten score lines
// in display order with the scores of the run, then the form feed on a line of its own.
void check_report(std::string_view report, const RunState& state, const CategoryScores& scores) {
    const std::vector<std::string_view> lines = lines_of(report);
    require(lines.size() == 2 + 2 + CATEGORY_COUNT + 1, "the report has fifteen lines");
    const std::string header = "                             Value test results for: ";
    require(lines[0] == header + cp437::to_utf8(state.name), "the report names the user");
    const std::string_view stamp_line = lines[1];
    require(stamp_line.size() == 34 + 10 && stamp_line.find_first_not_of(' ') == 34,
            "the report's date stands after 34 spaces");
    require(lines[2].empty() && lines[3].empty(), "two blank lines after the date");
    for (int k = 0; k < CATEGORY_COUNT; ++k) {
        const ValueCategory category = DISPLAY_ORDER[k];
        const std::string start =
            std::string(category_label(category)) + format_number(scores[category]);
        require(starts_with(lines[4 + k], start), "a score line per category, in order");
    }
    require(lines.back() == "\f", "the report ends with a form feed");
}

// Statement number by statement number, what the run stored, against the table.
void check_state(const RunState& state, bool completed) {
    require(state.name.size() <= MAX_REPLY, "the name is at most one reply long");
    for (char ch : state.name) {
        require(!is_control(static_cast<unsigned char>(ch)), "no control character in the name");
    }
    require(state.answers[0] == 0, "answer 0 is never written");
    require(!completed || state.current == STATEMENT_COUNT + 1, "a finished run answered all");
    for (int i = 1; i <= STATEMENT_COUNT; ++i) {
        const std::int16_t answer = state.answers[i];
        require(answer == 0 || answer == 3 || answer == 5 || answer == 7 || answer == 10,
                "every stored answer is on the scale");
        if (i >= state.current) {
            require(answer == 0, "no answer to a statement not yet asked");
        } else {
            require(state.categories[i] == statement_entry(i).category,
                    "each answered statement keeps its category");
        }
    }
}

void check_scores(const RunState& state, const CategoryScores& scores) {
    CategoryScores expected;
    for (int i = 1; i <= STATEMENT_COUNT; ++i) {
        expected[statement_entry(i).category] += state.answers[i];
    }
    for (ValueCategory category : DISPLAY_ORDER) {
        require(scores[category] >= 0 && scores[category] <= 100, "every score is 0 to 100");
        require(scores[category] == expected[category], "every score is the sum of its answers");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    StringSink sink;
    // The terminal goes by the input's length, so that the corpus covers the screen's
    // own size, a smaller one, a larger one without colour, and terminals that do not
    // erase in the current colour.
    const struct {
        TerminalSize size;
        bool color;
        TerminalCaps caps;
    } terminals[] = {{{SCREEN_ROWS, SCREEN_COLS}, true, every_sequence(true)},
                     {{20, 60}, true, every_sequence(true)},
                     {{30, 100}, false, every_sequence(true)},
                     {{SCREEN_ROWS, SCREEN_COLS}, true, every_sequence(false)},
                     {{24, 80}, true, every_sequence(false, false)},
                     {{50, SCREEN_COLS}, true, linux_like()},
                     {{SCREEN_ROWS, SCREEN_COLS}, true, screen_like()}};
    const auto& terminal = terminals[size % std::size(terminals)];
    CheckingDisplay display(sink, terminal.size, terminal.color, terminal.caps);
    KeyByKeyboard keyboard(input);
    Console console(display, keyboard, [] { return std::time_t{0}; });
    MemoryPrinter printer;
    RunState state;
    CategoryScores scores;

    bool completed = true;
    try {
        run_questionnaire(console, printer, state, scores);
    } catch (const InputEnded&) {
        completed = false;
    }
    console.finish();

    // Every prompt takes a line of input, or the input's end.
    const auto line_ends =
        std::count_if(input.begin(), input.end(), [](char ch) { return ch == '\n' || ch == '\r'; });
    require(display.prompts <= line_ends + 2, "each prompt uses up input");

    check_transcript(sink.data);
    check_state(state, completed);
    if (state.current > STATEMENT_COUNT) check_scores(state, scores);
    if (!printer.bytes.empty()) {
        require(completed, "a report only from a finished run");
        check_report(printer.bytes, state, scores);
    }
    if (completed) {
        require(console.screen().row_text(13).find("Thank you for using TALIVORNEXA!!!!") !=
                    std::string::npos,
                "a finished run ends on the closing screen");
    }
    return 0;
}
