/*
 * Formats a 16-bit number by way of int, so -32768 negates without overflow.
 */
#include "console/text_output.h"

std::string format_number(std::int16_t n) {
    const int value = n;
    std::string text(1, value < 0 ? '-' : ' ');
    text.append(std::to_string(value < 0 ? -value : value));
    text.push_back(' ');
    return text;
}
