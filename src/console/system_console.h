#pragma once

#include <memory>

#include "console/byte_sink.h"
#include "console/console.h"
#include "console/display.h"
#include "console/keyboard.h"

// How the screens go out: drawn when standard output is a terminal that can draw them,
// or as plain lines whatever standard output is.
enum class ConsoleOutput { Automatic, Plain };

// The console on this process's standard input and output: drawn on the terminal when
// standard output is one (and TERM is set and not "dumb"), else written as plain lines.
class SystemConsole {
  public:
    explicit SystemConsole(ConsoleOutput output = ConsoleOutput::Automatic);
    ~SystemConsole();
    SystemConsole(const SystemConsole&) = delete;
    SystemConsole& operator=(const SystemConsole&) = delete;

    Console& console() { return *console_; }

  private:
    std::unique_ptr<ByteSink> sink_;
    std::unique_ptr<Display> display_;
    std::unique_ptr<Keyboard> keyboard_;
    std::unique_ptr<Console> console_;
};

// After a run that a signal (or on Windows, a control event) ended, with the console
// given back: ends the process as that signal ends it, so a calling shell sees it. Where
// no signal does that, returns; the exit status 128 + the signal then says it.
void end_by_signal(int signal);
