#include "console/text_output.h"

std::string format_number(std::int16_t n) {
    const int value = n;
    return (value < 0 ? "-" : " ") + std::to_string(value < 0 ? -value : value) + " ";
}
