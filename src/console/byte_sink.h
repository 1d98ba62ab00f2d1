#pragma once

#include <string>
#include <string_view>

#include "console/fd_io.h"

// Where a display's bytes go: a file descriptor, or memory in tests.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// Writes everything, retrying after signals and partial writes; gives up quietly when
// the other end is gone.
class FdSink : public ByteSink {
  public:
    explicit FdSink(int fd) : fd_(fd) {}
    void write(std::string_view bytes) override;

  private:
    int fd_;
    bool broken_ = false;
};
