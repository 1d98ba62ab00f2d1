#pragma once

#include <string>

#include "console/display.h"

// The screen drawn on the web page's canvas. The cursor blinks at prompts and is hidden
// during pauses (the title) and once the run is over; the last screen stays.
class PageDisplay : public Display {
  public:
    void show(const Screen& screen) override;
    // The page's reply field holds the reply as typed, so that a screen reader can review
    // it: given to the page when the program waits, not at each key of a paste.
    void reply_typed(std::string_view reply, ReplyKind kind) override;
    void before_wait(const Screen& screen) override;
    void after_input(const Screen& screen, bool echoed_by_terminal) override;
    void redraw(const Screen& screen) override { show(screen); }
    void pause(const Screen& screen, std::chrono::milliseconds duration,
               const std::function<bool()>& redraw_typed) override;
    void finish(const Screen& screen) override;

  private:
    std::string reply_;
    // Kept between prompts, so that an on-screen keyboard keeps its layout.
    bool number_ = false;
};
