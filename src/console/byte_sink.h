#pragma once

#include <string>
#include <string_view>

// Writes all of `bytes` to `fd`, retrying after signals and partial writes; false when
// the descriptor refuses. Uses only write(2), so a signal handler may call it.
bool write_fully(int fd, std::string_view bytes);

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
