#pragma once

#include <memory>
#include <string>

#include "console/byte_sink.h"
#include "console/display.h"
#include "console/posix/terminal/control.h"
#include "console/posix/terminal/renderer.h"

// The screen drawn on a real terminal. Each update goes out as one write; signals are
// answered where the program waits: Ctrl-C and the like end the run (Interrupted),
// Ctrl-Z gives the terminal back until the program is continued. After a stop, a resize
// or Ctrl-L every cell is drawn again.
class TerminalDisplay : public Display {
  public:
    TerminalDisplay(ByteSink& sink, std::unique_ptr<TerminalControl> control, bool color,
                    TerminalCaps caps, GlyphEncoder glyphs = {});
    ~TerminalDisplay() override;
    TerminalDisplay(const TerminalDisplay&) = delete;
    TerminalDisplay& operator=(const TerminalDisplay&) = delete;

    void show(const Screen& screen) override;
    void redraw(const Screen& screen) override;
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override;
    void finish(const Screen& screen) override;

  private:
    void answer_signals();
    void forget_terminal();
    void draw(const Screen& screen, bool cursor_shown);
    void update_leave_bytes();

    ByteSink& sink_;
    std::unique_ptr<TerminalControl> control_;
    TerminalRenderer renderer_;
    std::string leave_bytes_;
    bool finished_ = false;
};
