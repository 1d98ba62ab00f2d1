#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

#include "support/terminal_shot.h"

// Runs node (args[0]) on a script (args[1]) with its arguments; its standard output.
// Throws std::runtime_error, with what it wrote to `errors`, when it fails.
std::string run_node(const std::vector<std::string>& args, const std::filesystem::path& errors);

// Reads one terminal as the node scripts print it:
//   LABEL NUMBER
//   cursor ROW COL HIDDEN
//   row R CH FG BG INVERSE ...   (one line per row, four numbers per cell)
TerminalShot read_shot(std::istream& in, int rows, int cols, const std::string& label);
