#pragma once

#include <array>
#include <functional>

#include "console/input_decoder.h"
#include "console/keyboard.h"

// The loop every keyboard that reads bytes shares: the keys already decoded first, then
// the display's chance to show what was typed, then more bytes read and decoded, until
// the input ends.
class ByteKeyboard : public Keyboard {
  public:
    Key next_key(const std::function<void()>& before_wait) final;

  protected:
    explicit ByteKeyboard(InputDecoder decoder) : decoder_(decoder) {}

    // Waits for more input and decodes it; false once the input has ended.
    virtual bool read_more() = 0;
    // One read of `fd` into the decoder: read_some's count, or -1 with errno set. A failure
    // other than an interruption ends the input with InputFailed once it returns false.
    long read_into_decoder(int fd);
    InputDecoder& decoder() { return decoder_; }
    const InputDecoder& decoder() const { return decoder_; }

  private:
    InputDecoder decoder_;
    bool ended_ = false;
    int read_error_ = 0;
    std::array<unsigned char, 4096> chunk_{};
};
