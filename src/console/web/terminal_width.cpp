#include "console/terminal_width.h"

// The browser's console, where standard output goes, is no terminal.
std::optional<int> terminal_width(int /*fd*/) {
    return std::nullopt;
}
