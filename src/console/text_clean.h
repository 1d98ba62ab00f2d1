#pragma once

#include <string>
#include <string_view>

#include "console/charset.h"

// The text without the white space around it: spaces, tabs, line ends, form feeds.
std::string_view trim_blanks(std::string_view text);

// Text in `charset` (from another program, the environment) as it may go to a terminal:
// still in that set, with each control character, C1 ones included, and each byte that is
// no character there as '?'.
std::string terminal_text(std::string_view text, const Charset& charset);
