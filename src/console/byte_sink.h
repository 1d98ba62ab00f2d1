#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/platform.h"

// Where a display's bytes go: a file descriptor, or memory in tests.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // The bytes that give a terminal back as it was found, which the terminal should get
    // whole wherever a request to end or to stop has left the write before.
    virtual void write_hand_back(std::string_view bytes) { write(bytes); }
};

// Writes everything, retrying after signals and partial writes; once the process is asked
// to end, a write takes only what the descriptor takes without a long wait
// (write_giving_way), the hand-back bytes too: a terminal that takes nothing must not hold
// the ending. Once a write fails, the rest is dropped: `on_failure` hears of it once, and
// error() keeps the reason.
class FdSink : public ByteSink {
  public:
    explicit FdSink(int fd, std::function<void(int error)> on_failure = {})
        : fd_(fd), on_failure_(std::move(on_failure)) {}
    void write(std::string_view bytes) override;
    // The errno of the write that failed; 0 while every write succeeded.
    int error() const { return error_; }

  private:
    void fail();

    int fd_;
    std::function<void(int error)> on_failure_;
    int error_ = 0;
};
