#pragma once

#include "console/byte_keyboard.h"

// Keys read from a file descriptor in bounded chunks: a pipe, a file, or a terminal in
// line mode (which then echoes by itself).
class FdKeyboard : public ByteKeyboard {
  public:
    FdKeyboard(int fd, bool terminal_echoes, Charset charset = {})
        : ByteKeyboard(InputDecoder(false, {}, charset)),
          fd_(fd),
          terminal_echoes_(terminal_echoes) {}

    bool echoes_itself() const override { return terminal_echoes_; }

  private:
    bool read_more() override;

    int fd_;
    bool terminal_echoes_;
};
