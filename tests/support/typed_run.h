#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "console/screen.h"
#include "support/pty_program.h"

// One whole run as a user types it, reply by reply (each ended with Enter when typed):
// the name, the 100 statements with values across the scale, replies off the scale, a
// reply corrected with Backspace, Enter alone, revisits with 99 (one of a statement not
// answered yet, one given up with 0), and "n" for no hard copy.
const std::vector<std::string>& whole_run_replies();

// What the program's in-memory console shows for these replies: the screen while it
// waits for each reply (replies.size() of them), then the screen once the run is over.
// Throws std::logic_error when the replies do not make exactly one whole run.
std::vector<Screen> model_screens(const std::vector<std::string>& replies);

// What the in-memory console shows once these replies are typed, whether or not they
// finish the run.
Screen model_screen_after(const std::vector<std::string>& replies);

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

// Types each reply and Enter into `program` once its prompt is up: the prompt's row, as
// the model has it, on the cursor's row of the terminal (`rows` x `cols`, replayed in
// libvterm), the cursor after it, and nothing more on its way.
TypedRun type_at_prompts(PtyProgram& program, int rows, int cols,
                         const std::vector<std::string>& replies,
                         const std::vector<Screen>& screens, std::chrono::milliseconds first_limit);

// The built program run through `replies` on a terminal of `rows` x `cols` with this TERM,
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
                   const std::vector<std::string>& replies, const std::vector<Screen>& screens,
                   const std::vector<std::string>& env = {});
