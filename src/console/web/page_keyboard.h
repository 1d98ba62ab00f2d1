#pragma once

#include <chrono>

#include "console/keyboard.h"

// Keys from the web page: typed, or pasted and typed key by key. The program waits for
// the page only when no key is queued; a long run of queued keys (a large paste) hands
// the page its turn now and then, so that the tab keeps answering.
class PageKeyboard : public Keyboard {
  public:
    PageKeyboard();
    Key next_key(const std::function<void()>& before_wait) override;

  private:
    using Clock = std::chrono::steady_clock;
    // How long queued keys are taken before the page gets its turn.
    static constexpr std::chrono::milliseconds TURN{8};

    Clock::time_point turn_start_ = Clock::now();
};
