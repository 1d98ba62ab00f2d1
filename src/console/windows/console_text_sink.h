#pragma once

#include <windows.h>

#include "console/byte_sink.h"

// UTF-8 text written to a console as UTF-16 (WriteConsoleW), so that the box characters
// show whatever the console's code page is.
class ConsoleTextSink : public ByteSink {
  public:
    explicit ConsoleTextSink(HANDLE output) : output_(output) {}
    void write(std::string_view bytes) override;

  private:
    HANDLE output_;
};
