/*
 * Formats a moment through a 64-byte buffer; text that does not fit comes back empty.
 */
#include "console/local_time.h"

std::string local_time_text(std::time_t when, const char* format) {
    std::tm local{};
    localtime_r(&when, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}
