#include "console/byte_sink.h"

#include <cerrno>

void FdSink::write(std::string_view bytes) {
    if (error_ != 0) return;
    errno = 0;
    if (write_fully(fd_, bytes)) return;
    // A write that takes nothing and says nothing is an I/O error all the same.
    error_ = errno != 0 ? errno : EIO;
    if (on_failure_) on_failure_(error_);
}
