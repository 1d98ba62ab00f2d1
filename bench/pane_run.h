#pragma once

#include <cstddef>
#include <string>

// One scripted run in an 80x25 tmux pane, typed key by key as on a person's terminal:
// each reply once the pane shows the prompt's screen as the program's own model has it
// (its characters and the cursor), and each of its keys once the one before is echoed.
struct PaneRun {
    // Everything the program, or the console between it and the pane, sent the pane.
    std::size_t bytes = 0;
    // Empty when the run went through and ended with status 0.
    std::string failure;
};

// `command` is run by the pane's shell, e.g. "wine 'talivornexa.exe'".
PaneRun run_in_pane(const std::string& command, const std::string& script);
