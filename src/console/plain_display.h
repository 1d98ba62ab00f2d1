#pragma once

#include <string>

#include "console/byte_sink.h"
#include "console/display.h"

// The screen as plain UTF-8 lines, no escape sequences: each cell goes out once, in
// screen order, whole rows with trailing spaces trimmed. At each prompt what is above the
// cursor is written, and sent once the program waits; what a scroll or a clear would
// lose is written just before.
class PlainDisplay : public Display {
  public:
    explicit PlainDisplay(ByteSink& sink) : sink_(sink) {}

    void show(const Screen& screen) override;
    // Output is held until the program really waits, so a scripted run costs a few
    // writes, not one per prompt.
    void before_wait(const Screen&) override { flush(); }
    void after_input(const Screen& screen, bool echoed_by_terminal) override;
    void before_scroll(const Screen& screen) override;
    void before_clear(const Screen& screen) override;
    void finish(const Screen& screen) override;

  private:
    // Writes every cell not yet written before (row, col), not past it.
    void write_up_to(const Screen& screen, int row, int col);
    void write_rest(const Screen& screen);
    void flush();

    ByteSink& sink_;
    std::string out_;
    // The next cell to write; all before it are written.
    int row_ = 1;
    int col_ = 1;
};
