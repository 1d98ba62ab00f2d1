#pragma once

#include <array>
#include <functional>

#include "console/input_decoder.h"
#include "console/keyboard.h"

// Keys read from a file descriptor in bounded chunks: a pipe, a file, or a terminal in
// line mode (which then echoes by itself).
class FdKeyboard : public Keyboard {
public:
    FdKeyboard(int fd, bool terminal_echoes) : fd_(fd), terminal_echoes_(terminal_echoes) {}

    Key next_key(const std::function<void()>& before_wait) override;
    bool echoes_itself() const override { return terminal_echoes_; }

private:
    int fd_;
    bool terminal_echoes_;
    InputDecoder decoder_;
    bool ended_ = false;
    std::array<unsigned char, 4096> chunk_{};
};
