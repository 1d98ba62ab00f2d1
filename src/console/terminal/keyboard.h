#pragma once

#include <array>
#include <chrono>

#include "console/input_decoder.h"
#include "console/keyboard.h"

// Keys from a terminal in raw mode, as they are typed. It waits on the keyboard and on a
// wake-up descriptor that signals ring, so that the display can answer them before the
// wait goes on.
class TerminalKeyboard : public Keyboard {
  public:
    // How long a lone Esc may wait for the rest of an escape sequence.
    static constexpr std::chrono::milliseconds ESCAPE_WAIT{50};

    TerminalKeyboard(int fd, int wake_fd, EditKeys keys = {})
        : fd_(fd), wake_fd_(wake_fd), decoder_(true, keys) {}

    Key next_key(const std::function<void()>& before_wait) override;

  private:
    void read_keys();

    int fd_;
    int wake_fd_;
    InputDecoder decoder_;
    bool ended_ = false;
    bool escape_pending_ = false;
    std::array<unsigned char, 4096> chunk_{};
};
