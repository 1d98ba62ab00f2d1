#pragma once

#include <memory>

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"
#include "console/platform.h"

// The console on the process's standard streams, from the parts a platform chose for
// them: standard output's sink, the display and the keyboard, and the sink of a terminal
// opened only for drawing on (none when the display draws on standard output or on no
// terminal), which goes after the display.
class StreamConsole final : public SystemConsole {
  public:
    StreamConsole(std::unique_ptr<FdSink> output, std::unique_ptr<ByteSink> drawn_on,
                  std::unique_ptr<Display> display, std::unique_ptr<Keyboard> keyboard)
        : drawn_on_(std::move(drawn_on)),
          output_(std::move(output)),
          keyboard_(std::move(keyboard)),
          display_(std::move(display)),
          console_(*display_, *keyboard_) {}

    Console& console() override { return console_; }
    int output_error() const override { return output_->error(); }

  private:
    // Each after what it uses, so that it goes first.
    std::unique_ptr<ByteSink> drawn_on_;
    std::unique_ptr<FdSink> output_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Display> display_;
    Console console_;
};
