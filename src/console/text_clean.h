#pragma once

#include <string_view>

// The text without the spaces and tabs around it.
std::string_view trim_blanks(std::string_view text);
