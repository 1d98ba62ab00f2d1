#pragma once

#include <string_view>

// The text without the white space around it: spaces, tabs, line ends, form feeds.
std::string_view trim_blanks(std::string_view text);
