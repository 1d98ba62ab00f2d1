#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/terminal_shot.h"

// Feeds `bytes` to a headless xterm.js terminal of `rows` x `cols` (node and the script in
// tests/xterm, whose packages `make test` installs) and returns what it shows once the
// bytes up to each offset have gone in. Offsets must not decrease. Throws
// std::runtime_error, with what node said, when the replay cannot be run.
std::vector<TerminalShot> xterm_replay(const std::string& bytes, int rows, int cols,
                                       const std::vector<std::size_t>& offsets);
