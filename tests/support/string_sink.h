#pragma once

#include <string>
#include <string_view>

#include "console/byte_sink.h"

// Keeps the bytes a display sends, and how many writes carried them.
class StringSink : public ByteSink {
  public:
    void write(std::string_view bytes) override {
        data += bytes;
        ++writes;
    }
    std::string data;
    int writes = 0;
};
