#pragma once

#include <optional>

// How many columns the terminal (or console) on `fd` has: none when `fd` is no terminal,
// 0 when it is one of a width not known.
std::optional<int> terminal_width(int fd);
