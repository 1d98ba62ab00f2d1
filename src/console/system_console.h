#pragma once

#include <functional>
#include <memory>

#include "console/byte_sink.h"
#include "console/charset.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"

// How the screens go out: drawn when standard output is a terminal that can draw them,
// or as plain lines whatever standard output is.
enum class ConsoleOutput { Automatic, Plain };

// The console on this process's standard input and output: drawn on the terminal when
// standard output is one (TERM set, not "dumb", and able to place the cursor), else
// written as plain lines; either way in `charset`, the user's, and typed bytes are read
// in it too.
class SystemConsole {
  public:
    // `on_output_error` hears once of the first write to standard output that failed.
    explicit SystemConsole(ConsoleOutput output = ConsoleOutput::Automatic, Charset charset = {},
                           std::function<void(int error)> on_output_error = {});
    ~SystemConsole();
    SystemConsole(const SystemConsole&) = delete;
    SystemConsole& operator=(const SystemConsole&) = delete;

    Console& console() { return *console_; }
    // The errno of the write to standard output that failed; 0 while all succeeded.
    int output_error() const { return sink_->error(); }

  private:
    std::unique_ptr<FdSink> sink_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Console> console_;
};
