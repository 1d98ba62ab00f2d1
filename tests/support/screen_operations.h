#pragma once

#include <functional>

#include "console/screen.h"

// Console operations in a mix: characters of the whole code page, long texts that wrap,
// line ends at the bottom that scroll (in bursts too), clears, colour changes, cursor
// moves and erases. `below(n)` picks a number from 0 to n-1: random in a test, the
// fuzzer's bytes in a fuzz target.
class ScreenOperations {
  public:
    using Pick = std::function<int(int)>;
    explicit ScreenOperations(Pick below) : below_(std::move(below)) {}

    void step(Screen& screen);
    // Whether to draw after this step: about one step in four.
    bool draw_now() { return below_(4) == 0; }

  private:
    unsigned char any_char();

    Pick below_;
};
