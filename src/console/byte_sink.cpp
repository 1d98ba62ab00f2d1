#include "console/byte_sink.h"

void FdSink::write(std::string_view bytes) {
    if (!broken_) broken_ = !write_fully(fd_, bytes);
}
