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
// standard output is one (TERM set, not "dumb", and able to place the cursor); drawn on
// the terminal typed at and written as plain lines to standard output when only standard
// input is one; else written as plain lines. All of it in `charset`, the user's, in which
// typed bytes are read too.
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
    int terminal_fd_ = -1;
    std::unique_ptr<FdSink> terminal_sink_;
    std::unique_ptr<FdSink> sink_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Console> console_;
};

// What the process does with its standard streams before anything is written: a write that
// fails says so instead of ending the program, and a stream the program was started
// without stays closed.
void prepare_standard_streams();

// After a run that a signal (or on Windows, a control event) ended, with the console
// given back: ends the process as that signal ends it, so a calling shell sees it. Where
// no signal does that, returns; the exit status 128 + the signal then says it.
void end_by_signal(int signal);
// The signal that a write to a reader that has gone ends a process with; 0 where there is
// none and the write just fails.
int broken_pipe_signal();
