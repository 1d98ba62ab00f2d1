#pragma once

#include <cstddef>
#include <vector>

#include "console/screen.h"

// What ncurses sends to draw the same sequence of screens in an 80x25 window: each
// frame painted cell by cell with its colours, the screen's scrolls passed on as
// scrolls, the cursor placed, then a refresh; endwin at the end.
struct NcursesReplay {
    std::vector<std::size_t> frame_bytes;
    std::size_t total_bytes = 0;
};

// TERM is `term` (the terminal the program's own display is measured against).
NcursesReplay replay_with_ncurses(const std::vector<Screen>& frames, const char* term);
