// A terminfo string of any bytes, as a corrupt or hostile entry in a user's TERMINFO may
// hold one, filled in as the renderer fills in the entry's strings: the first two bytes
// are its parameters, the rest the string. Crashes where tiparm would read a parameter the
// renderer does not give (a string, %s or %l) or fails in any other way on the string.

#include <cstddef>
#include <cstdint>
#include <string>

#include "console/posix/terminal/capabilities.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string entry(reinterpret_cast<const char*>(data) + 2, size - 2);
    expanded(entry, data[0], data[1]);
    return 0;
}
