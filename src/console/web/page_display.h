#pragma once

#include "console/display.h"

// The screen drawn on the web page's canvas. The cursor blinks at prompts and is hidden
// during pauses (the title) and once the run is over; the last screen stays.
class PageDisplay : public Display {
  public:
    void show(const Screen& screen) override;
    void redraw(const Screen& screen) override { show(screen); }
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override;
    void finish(const Screen& screen) override;
};
