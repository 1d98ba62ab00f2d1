#include "console/byte_sink.h"

#include <cerrno>

#include "console/platform.h"

void FdSink::write(std::string_view bytes) {
    if (error_ != 0) return;
    errno = 0;
    // Cut short by a request to end: no failure of the descriptor, and the process ends.
    if (write_giving_way(fd_, bytes) != Written::Failed) return;
    fail();
}

void FdSink::fail() {
    // A write that takes nothing and says nothing is an I/O error all the same.
    error_ = errno != 0 ? errno : EIO;
    if (on_failure_) on_failure_(error_);
}
