#pragma once

#include <chrono>

#include "console/byte_keyboard.h"

// Keys from a terminal in raw mode, as they are typed. It waits on the keyboard and on a
// wake-up descriptor that signals ring, so that the display can answer them before the
// wait goes on.
class TerminalKeyboard : public ByteKeyboard {
  public:
    // How long an escape sequence may take to arrive whole, from its Esc on. A terminal
    // sends one in a single write, so only a slow or jittery link (a serial line, ssh over
    // a mobile network) spreads it out; 300 ms covers such gaps several times over, while
    // a key typed right after a lone Esc or an Alt key still shows within a blink.
    static constexpr std::chrono::milliseconds ESCAPE_WAIT{300};

    TerminalKeyboard(int fd, int wake_fd, EditKeys keys = {}, Charset charset = {},
                     const FunctionKeyStrings& function_keys = {})
        : ByteKeyboard(InputDecoder(true, keys, charset, function_keys)),
          fd_(fd),
          wake_fd_(wake_fd) {}

    bool take_redraw() override;

  private:
    bool read_more() override;
    bool read_keys();
    // For poll(2): the milliseconds left for the sequence under way, or -1 for none.
    int sequence_time_left() const;

    int fd_;
    int wake_fd_;
    std::chrono::steady_clock::time_point sequence_deadline_{};
};
