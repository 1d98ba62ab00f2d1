// A charmap file of any bytes, as a user's locale may lead the program to one: inflated
// with its gzip wrapper checked, then read as a charmap (the bytes themselves where they
// are no gzip file). Crashes where either reads or writes outside what it was given.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/posix/charmap.h"
#include "console/posix/gzip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = gunzip(file, std::size_t{1} << 20);
    parse_charmap(text ? std::string_view(*text) : file, "NEXTSTEP");
    return 0;
}
