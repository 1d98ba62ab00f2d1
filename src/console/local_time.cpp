/*
 * Converts the moment to local time and formats it; a result over 63 bytes comes back empty.
 */
#include "console/local_time.h"

#include "console/platform.h"

std::string local_time_text(std::time_t when, const char* format) {
    const std::tm local = local_time(when);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}
