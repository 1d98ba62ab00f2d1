#pragma once

#include <string_view>

#include "console/console.h"

constexpr std::string_view PROGRAM_TITLE = "TALIVORNEXA";

// The credits box with the title flashing through seven colours inside it; leaves
// the colours at white on black.
void show_title(Console& console);
