#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "support/key_text.h"
#include "support/pty_program.h"

// One whole run as a user types it, reply by reply, as lines (piped, each ended with
// Enter when typed): the name, the 100 statements with values across the scale, replies
// off the scale, a reply corrected with Backspace, Enter alone, revisits with 99 (one of
// a statement not answered yet, one given up with 0), and "n" for no hard copy.
const std::vector<std::string>& whole_run_replies();

// A typed run is a list of steps, each the keys typed at one prompt as a terminal sends
// them, after which the screen waits for more: a reply and Enter, part of a reply, F1,
// Ctrl-L. Each step must change what the terminal shows (a key that does nothing goes in
// one step with one that does). These are the replies, each ended with Enter.
std::vector<std::string> typed_replies(const std::vector<std::string>& replies);

// The steps one after the other, as one script of keys.
std::string joined(const std::vector<std::string>& steps);

// The plain lines the program writes (--plain, a pipe) for `keys`, decoded as on a raw
// terminal when `typed`; the input may end before the run does.
std::string model_plain_lines(const std::string& keys, bool typed);

// The whole run typed: its replies ended with Enter, with at statement 10 a reply half
// typed and F1, then the rest of the reply, and at the statement a revisit shows its
// answer and F1, then Enter; with `redraw`, also a reply half typed and Ctrl-L, then the
// rest of it, at statement 40.
std::vector<std::string> whole_run_keys(bool redraw = false);

// A step cut into text, Enter, Ctrl-L and the prompt keys, each key a part of its own,
// for drivers that press keys by name: {"7", F1_KEY, ENTER_KEY} for "7\x1BOP\r".
std::vector<std::string> key_parts(std::string_view step);
// The prompt key of KEY_TABLE that a part is, which a driver presses by its row's name;
// null for any other part.
const KeyRow* pressed_key(std::string_view part);

// What the program's in-memory console shows for these steps: the screen while it waits
// after each (steps.size() of them, the first before any key), then the screen once the
// run is over. Throws std::logic_error when the steps do not make exactly one whole run.
std::vector<Screen> model_screens(const std::vector<std::string>& steps);

// What the in-memory console shows once these steps are typed, whether or not they
// finish the run.
Screen model_screen_after(const std::vector<std::string>& steps);

// What the program's in-memory console shows once the title has flashed through every
// colour, before the name prompt clears it.
Screen model_title_screen();

// The title's frames in order, one for each of its colours, as the in-memory console
// shows them at its pauses before the name is asked.
std::vector<Screen> model_title_frames();

// The offset into the program's output at which each prompt was up, in order.
struct TypedRun {
    std::vector<std::size_t> checkpoints;
    // Empty when every prompt came up in time; else which one did not.
    std::string failure;
};

// Types each step into `program` once the screen waits for it: the prompt's row, as the
// model has it, on the cursor's row of the terminal (`rows` x `cols`, replayed in
// libvterm), the cursor after it, and something new shown since the last step.
TypedRun type_at_prompts(PtyProgram& program, int rows, int cols,
                         const std::vector<std::string>& steps, const std::vector<Screen>& screens,
                         std::chrono::milliseconds first_limit);

// The built program run through `steps` on a terminal of `rows` x `cols` with this TERM,
// with no printer spooler on PATH; `env` is more of its environment ("NAME=value").
struct WholeRun {
    std::string output;
    // While the title is up, at each prompt, and once the program has ended.
    std::size_t title_checkpoint = 0;
    std::vector<std::size_t> checkpoints;
    int status = -1;
    // Empty when the run went through.
    std::string failure;
};
WholeRun run_whole(int rows, int cols, const std::string& term,
                   const std::vector<std::string>& steps, const std::vector<Screen>& screens,
                   const std::vector<std::string>& env = {});
