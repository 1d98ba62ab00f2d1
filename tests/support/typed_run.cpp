/*
 * Runs the questionnaire in two ways so that they can be compared. Scripted keys drive a Console
 * inside the test and yield the model screens; the built program runs on a pseudo-terminal, where
 * its output is fed to a VtermTerminal and each step is typed only once the prompt of the matching
 * model screen shows. Both sides take the same list of steps, and the offsets noted in the
 * program's output tie its bytes to the model screens.
 */
#include "support/typed_run.h"

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>
#include <utility>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "console/plain_display.h"
#include "run/questionnaire.h"
#include "run/title_screen.h"
#include "support/memory_printer.h"
#include "support/script_keyboard.h"
#include "support/string_sink.h"
#include "support/temporary_folder.h"
#include "support/vterm_terminal.h"

namespace {

using std::chrono::milliseconds;

// A prompt after the first comes up within this long of its reply.
constexpr milliseconds PROMPT_LIMIT{5000};
// The title takes about three seconds, and the program about as long to end after it.
constexpr milliseconds TITLE_LIMIT{10000};
constexpr milliseconds END_LIMIT{10000};
// On the title screen from its first frame on.
constexpr std::string_view TITLE_CREDIT = "CREATED BY: KESTRAVOLINDE";

class NoDisplay : public Display {
  public:
    void show(const Screen&) override {}
    void finish(const Screen&) override {}
};

// Compares cells only; two screens that differ just in cursor position count as the same.
bool same_cells(const Screen& a, const Screen& b) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            if (!(a.cell(r, c) == b.cell(r, c))) return false;
        }
    }
    return true;
}

// Keeps each screen the title pauses on, once.
class PauseRecorder : public NoDisplay {
  public:
    void pause(const Screen& screen, milliseconds, const std::function<bool()>&) override {
        // Only the last kept frame is compared, so a picture that returns after a different one is
        // kept again.
        if (frames.empty() || !same_cells(frames.back(), screen)) frames.push_back(screen);
    }
    std::vector<Screen> frames;
};

// The keys of the first `count` steps, as typed at a raw terminal; once they are all
// taken the user is still typing, and the run stops where it waits.
class TypedKeys : public Keyboard {
  public:
    struct AllTaken {};
    explicit TypedKeys(const std::string& keys) : keys_(keys, true) {}
    Key next_key(const std::function<void()>& before_wait) override {
        const Key key = keys_.next_key(before_wait);
        // The exception unwinds run_questionnaire from inside its wait for a key, which leaves the
        // console's screen as it stood at that prompt; model_screen catches it.
        if (key.kind == KeyKind::InputClosed) throw AllTaken{};
        return key;
    }

  private:
    ScriptKeyboard keys_;
};

// The screen once the first `count` steps are typed; `finished` tells whether the run
// was over by then.
Screen model_screen(const std::vector<std::string>& steps, std::size_t count, bool& finished) {
    NoDisplay display;
    TypedKeys keyboard(joined({steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(count)}));
    Console console(display, keyboard);
    MemoryPrinter printer;
    // Stays true only if run_questionnaire returns by itself; running out of keys is what clears
    // it.
    finished = true;
    try {
        run_questionnaire(console, printer);
    } catch (const TypedKeys::AllTaken&) {
        finished = false;
    }
    Screen screen = console.screen();
    // The copy outlives the local console and display, so it must not keep an observer.
    screen.set_observer(nullptr);
    return screen;
}

// The prompt's row is on the terminal's cursor row, and the cursor stands after it.
bool prompt_shown(const VtermTerminal& terminal, const Screen& screen) {
    // Only the column is compared with the model, not the row, because a terminal shorter than the
    // screen shows the prompt on a different row of its own.
    if (terminal.cursor_col() != screen.col()) return false;
    // On a narrower terminal just the columns it has are compared; on a wider one, just the
    // screen's.
    const int cols = std::min(terminal.cols(), SCREEN_COLS);
    for (int c = 1; c <= cols; ++c) {
        const char32_t want = cp437::to_unicode(screen.cell(screen.row(), c).ch);
        if (terminal.cell(terminal.cursor_row(), c).ch != want) return false;
    }
    return true;
}

// Typed at a statement before the reply that answers it: off the scale, and 99 to see
// statement 30 (not answered yet) and 5 again (first 8, off the scale), or to give up
// with 0.
const std::map<int, std::vector<std::string>>& replies_before() {
    static const std::map<int, std::vector<std::string>> before{
        {4, {"4"}}, {9, {"abc"}}, {20, {"99", "30", "5", "8", "7"}}, {60, {"99", "0"}}};
    return before;
}

// Where in the replies the one that answers `statement` is.
std::size_t answer_index(int statement) {
    // The name is reply 0, so without extras statement n would be answered by reply n. Each extra
    // typed at or before the statement moves it one further: statement 10 has one extra at 4 and
    // one at 9, giving 12, and statement 20 has seven before it, giving 27.
    std::size_t index = static_cast<std::size_t>(statement);
    for (const auto& [at, extra] : replies_before()) {
        if (at <= statement) index += extra.size();
    }
    return index;
}

}  // namespace

const std::vector<std::string>& whole_run_replies() {
    static const std::vector<std::string> replies = [] {
        // Picked by statement modulo 5, so statements 10 and 40 are answered with "10".
        // whole_run_keys splits exactly those replies into "1" and "0", and a change to this order
        // would make it type something else than the reply it replaces.
        const std::vector<std::string> scale{"10", "7", "5", "3", "0"};
        // Enter alone, and an 8 taken back with Backspace.
        const std::string backspace = "\x7f";
        // These replace the scale's choice. Statement 71 would get "7" anyway (71 % 5 is 1), so
        // the correction changes the keys but not the answer.
        const std::map<int, std::string> answer{{33, ""}, {71, "8" + backspace + "7"}};
        std::vector<std::string> keys{"Robin"};
        for (int statement = 1; statement <= 100; ++statement) {
            if (replies_before().contains(statement)) {
                const std::vector<std::string>& extra = replies_before().at(statement);
                keys.insert(keys.end(), extra.begin(), extra.end());
            }
            keys.push_back(answer.contains(statement)
                               ? answer.at(statement)
                               : scale[static_cast<std::size_t>(statement) % scale.size()]);
        }
        keys.push_back("n");
        return keys;
    }();
    return replies;
}

std::vector<std::string> typed_replies(const std::vector<std::string>& replies) {
    std::vector<std::string> steps;
    for (const std::string& reply : replies)
        steps.push_back(reply + std::string(ENTER_KEY));
    return steps;
}

std::vector<std::string> whole_run_keys(bool redraw) {
    const std::string f1(F1_KEY);
    const std::string enter(ENTER_KEY);
    // The steps typed in place of a reply and its Enter: statement 10's 10, and the 7 that
    // the revisited statement 5 takes just before statement 20 is answered.
    std::map<std::size_t, std::vector<std::string>> parts{
        {answer_index(10), {"1" + f1, "0" + enter}},
        {answer_index(20) - 1, {"7" + f1, enter}},
    };
    // The parts are keyed by index in the replies, not in the steps: each split adds a step, so
    // later steps sit further on than their replies. The 111 replies become 113 steps, or 114 with
    // the redraw.
    if (redraw) parts[answer_index(40)] = {"1" + std::string(REDRAW_KEY), "0" + enter};
    const std::vector<std::string>& replies = whole_run_replies();
    std::vector<std::string> steps;
    for (std::size_t i = 0; i < replies.size(); ++i) {
        if (parts.contains(i)) {
            steps.insert(steps.end(), parts.at(i).begin(), parts.at(i).end());
        } else {
            steps.push_back(replies[i] + enter);
        }
    }
    return steps;
}

// Matches a whole part as key_parts cuts it; null means that it is text or a key that is not one
// of the table's prompt keys.
const KeyRow* pressed_key(std::string_view part) {
    for (const KeyRow& row : KEY_TABLE) {
        if (is_prompt_key(row.kind) && part == typed_key(row.kind)) return &row;
    }
    return nullptr;
}

// Cuts a step into runs of text and single keys, in order: "1" followed by F1 gives two parts, and
// "10" followed by Enter gives "10" and Enter. Joining the parts gives the step back.
std::vector<std::string> key_parts(std::string_view step) {
    std::vector<std::string> parts;
    std::string text;
    while (!step.empty()) {
        std::string key;
        for (const std::string_view named : {ENTER_KEY, REDRAW_KEY}) {
            if (step.starts_with(named)) key = named;
        }
        for (const KeyRow& row : KEY_TABLE) {
            if (is_prompt_key(row.kind) && step.starts_with(typed_key(row.kind))) {
                key = typed_key(row.kind);
            }
        }
        if (key.empty()) {
            text += step.front();
            step.remove_prefix(1);
            continue;
        }
        // Text gathered so far goes in before the key that ends it, and the exchange leaves it
        // empty for the next run.
        if (!text.empty()) parts.push_back(std::exchange(text, {}));
        parts.emplace_back(key);
        step.remove_prefix(key.size());
    }
    if (!text.empty()) parts.push_back(text);
    return parts;
}

Screen model_screen_after(const std::vector<std::string>& steps) {
    bool finished = false;
    return model_screen(steps, steps.size(), finished);
}

// Element k is the screen at which step k is to be typed, and the last is the one after the run's
// end, so there is one more screen than steps. Each is made by a fresh run from the start.
std::vector<Screen> model_screens(const std::vector<std::string>& steps) {
    std::vector<Screen> screens;
    for (std::size_t count = 0; count <= steps.size(); ++count) {
        bool finished = false;
        screens.push_back(model_screen(steps, count, finished));
        // The run must end at the last step and not before. With three steps, counts 0, 1 and 2
        // must leave it waiting and 3 must finish it.
        if (finished != (count == steps.size())) {
            // Replies without their Enter (typed_replies adds it) end it nowhere.
            throw std::logic_error("the steps end the run after " + std::to_string(count) + " of " +
                                   std::to_string(steps.size()) + " (keys as typed, Enter too)");
        }
    }
    return screens;
}

Screen model_title_screen() {
    NoDisplay display;
    ScriptKeyboard keyboard("");
    Console console(display, keyboard);
    show_title(console);
    Screen screen = console.screen();
    screen.set_observer(nullptr);
    return screen;
}

std::vector<Screen> model_title_frames() {
    PauseRecorder display;
    ScriptKeyboard keyboard("");
    Console console(display, keyboard);
    MemoryPrinter printer;
    try {
        // With no keys the run is cut short by InputEnded once it wants input; the frames recorded
        // until then are the result.
        run_questionnaire(console, printer);
    } catch (const InputEnded&) {
    }
    for (Screen& frame : display.frames)
        frame.set_observer(nullptr);
    return display.frames;
}

// Needs a screen for each step, as model_screens gives them. Checkpoint k is the size of the
// output just before step k is typed; after a failure the checkpoints reached so far are kept.
TypedRun type_at_prompts(PtyProgram& program, int rows, int cols,
                         const std::vector<std::string>& steps, const std::vector<Screen>& screens,
                         milliseconds first_limit) {
    VtermTerminal terminal(rows, cols);
    std::size_t fed = 0;
    std::size_t typed_at = 0;
    TypedRun run;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const auto shown = [&] {
            const std::string& out = program.output();
            // Called again at each poll, so only the bytes that are new since the last call are
            // fed; feeding any twice would spoil the terminal's state.
            terminal.feed(std::string_view(out).substr(fed));
            fed = out.size();
            // After the first step, output beyond the last typing is required too; otherwise a
            // prompt still standing from before could pass for the next one when the two look
            // alike.
            return (k == 0 || fed > typed_at) && prompt_shown(terminal, screens[k]);
        };
        if (!program.wait_until(shown, k == 0 ? first_limit : PROMPT_LIMIT)) {
            run.failure = "prompt " + std::to_string(k) + " (for step '" + printable(steps[k]) +
                          "') did not come up; the row: '" +
                          cp437::to_utf8(screens[k].row_text(screens[k].row())) + "'";
            return run;
        }
        run.checkpoints.push_back(program.output().size());
        typed_at = program.output().size();
        program.type(steps[k]);
    }
    return run;
}

WholeRun run_whole(int rows, int cols, const std::string& term,
                   const std::vector<std::string>& steps, const std::vector<Screen>& screens,
                   const std::vector<std::string>& env) {
    // A fresh folder as PATH keeps the program from finding others through it; it must live until
    // the run is over.
    const TemporaryFolder no_programs;
    std::vector<std::string> environment{"PATH=" + no_programs.path.string(), "TERM=" + term};
    environment.insert(environment.end(), env.begin(), env.end());
    PtyProgram program({TALIVORNEXA_BINARY}, environment, rows, cols);
    WholeRun run;
    const auto title_up = [&] { return program.output().find(TITLE_CREDIT) != std::string::npos; };
    if (!program.wait_until(title_up, TITLE_LIMIT)) {
        run.failure = "the title did not come up";
        return run;
    }
    run.title_checkpoint = program.output().size();
    // Starts its own terminal from the first byte of output, so the title is replayed there as
    // well. The first prompt gets the title's limit because the title may still be running.
    TypedRun typed = type_at_prompts(program, rows, cols, steps, screens, TITLE_LIMIT);
    run.checkpoints = std::move(typed.checkpoints);
    run.failure = std::move(typed.failure);
    if (run.failure.empty()) {
        run.status = program.wait_exit(END_LIMIT);
        // Adds the end of the output as a last checkpoint, so a complete run has as many
        // checkpoints as model_screens has screens.
        run.checkpoints.push_back(program.output().size());
        if (run.status != 0) run.failure = "exit status " + std::to_string(run.status);
    }
    run.output = program.output();
    return run;
}

// Nothing is put between the steps, so each must carry its own Enter.
std::string joined(const std::vector<std::string>& steps) {
    std::string keys;
    for (const std::string& step : steps)
        keys += step;
    return keys;
}

std::string model_plain_lines(const std::string& keys, bool typed) {
    StringSink sink;
    PlainDisplay display(sink);
    ScriptKeyboard keyboard(keys, typed);
    Console console(display, keyboard);
    MemoryPrinter printer;
    try {
        // Keys that stop short of the end are allowed: InputEnded is caught, and the lines written
        // up to there are returned.
        run_questionnaire(console, printer);
    } catch (const InputEnded&) {
    }
    // Comes before the sink is read, so that whatever finishing writes is part of the result.
    console.finish();
    return sink.data;
}
