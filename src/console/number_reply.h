#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// A typed number, or nothing when the reply was no whole number in the 16-bit range;
// the empty optional can never be mistaken for an answer.
using NumberReply = std::optional<std::int16_t>;

// Blanks around the reply are ignored; an empty reply is 0.
NumberReply parse_number(std::string_view reply);
