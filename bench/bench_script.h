#pragma once

#include <string>
#include <vector>

// The run every benchmark measures: a name, the 100 statements answered with a few
// replies off the scale and one revisit on the way, the results, no copy.
std::vector<std::string> bench_script_lines();

// The same lines, each ended by a line end, as a file or a pipe would give them.
std::string bench_script();
