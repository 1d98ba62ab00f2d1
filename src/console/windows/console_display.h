#pragma once

#include <memory>

#include "console/cell_frame.h"
#include "console/display.h"
#include "console/windows/console_session.h"

// The screen drawn on a Windows console as cells in the PC's own attributes, written
// through the console API (WriteConsoleOutputW), which every Windows console takes, VT
// mode or not. Control events are answered where the program waits: Ctrl-C, Ctrl-Break
// and closing the window end the run (Interrupted); a window of another size is drawn
// again from scratch.
class ConsoleDisplay : public Display {
  public:
    // Without `color` every cell is drawn in the window's own colours.
    ConsoleDisplay(std::unique_ptr<ConsoleSession> session, bool color);
    ~ConsoleDisplay() override;
    ConsoleDisplay(const ConsoleDisplay&) = delete;
    ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

    void show(const Screen& screen) override;
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override;
    void finish(const Screen& screen) override;

  private:
    void answer_events();
    void draw(const Screen& screen, bool cursor_shown);

    std::unique_ptr<ConsoleSession> session_;
    CellFrame frame_;
    bool finished_ = false;
};
