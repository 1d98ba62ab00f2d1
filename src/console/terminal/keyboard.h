#pragma once

#include <chrono>

#include "console/byte_keyboard.h"

// Keys from a terminal in raw mode, as they are typed. It waits on the keyboard and on a
// wake-up descriptor that signals ring, so that the display can answer them before the
// wait goes on.
class TerminalKeyboard : public ByteKeyboard {
  public:
    // How long a lone Esc may wait for the rest of an escape sequence.
    static constexpr std::chrono::milliseconds ESCAPE_WAIT{50};

    TerminalKeyboard(int fd, int wake_fd, EditKeys keys = {}, Charset charset = {})
        : ByteKeyboard(InputDecoder(true, keys, charset)), fd_(fd), wake_fd_(wake_fd) {}

  private:
    bool read_more() override;
    bool read_keys();

    int fd_;
    int wake_fd_;
    bool escape_pending_ = false;
};
