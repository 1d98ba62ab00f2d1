/*
 * Reads the digits into a wider integer and checks the 16-bit range once the sign is applied.
 */
#include "console/number_reply.h"

#include "console/text_clean.h"

NumberReply parse_number(std::string_view reply) {
    const std::string_view text = trim_blanks(reply);
    if (text.empty()) return std::int16_t{0};
    std::size_t i = 0;
    const bool negative = text[0] == '-';
    if (text[0] == '-' || text[0] == '+') i = 1;
    if (i == text.size()) return std::nullopt;
    long value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + (text[i] - '0');
        // 32768 has to pass here because -32768 is valid; stopping at anything larger keeps a long
        // reply from overflowing.
        if (value > 32768) return std::nullopt;
    }
    if (negative) value = -value;
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<std::int16_t>(value);
}
