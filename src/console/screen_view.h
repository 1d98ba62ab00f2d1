#pragma once

#include <cstdint>
#include <string>

#include "console/screen.h"

// The part of the screen that a window shows, and from where: all of it when the window
// is at least 80x25, else the part around the cursor.
struct ScreenView {
    int top = 1;
    int left = 1;
    int rows = SCREEN_ROWS;
    int cols = SCREEN_COLS;
    bool operator==(const ScreenView&) const = default;
};

// The view in a window of `rows` by `cols` cells; the cursor stays in sight, since that is
// where the user types.
ScreenView view_around_cursor(const Screen& screen, int rows, int cols);

// What a window too small for the screen is told, once, over a blank row of the view.
class SizeNotice {
  public:
    // Black on white, so that it stands out from any screen.
    static constexpr std::uint8_t FOREGROUND = 0;
    static constexpr std::uint8_t BACKGROUND = 7;

    static std::string text();

    // Whether the window is now too small: the notice is then shown at the next place().
    void set_wanted(bool wanted) { wanted_ = wanted; }
    // The view row the notice stands on now, 0 when it is not shown. It stays until that
    // row gets text, the screen scrolls or is cleared, or the view moves; then it is gone
    // until the window is made too small again.
    int place(const Screen& screen, const ScreenView& view);

  private:
    bool wanted_ = false;
    bool shown_ = false;
    int row_ = 0;
    std::uint64_t scrolls_ = 0;
    std::uint64_t clears_ = 0;
    ScreenView view_;
};
