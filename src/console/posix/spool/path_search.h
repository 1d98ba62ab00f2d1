#pragma once

#include <optional>
#include <string>
#include <string_view>

// The executable that a shell would run for a bare command name: the first regular,
// executable file of that name in the colon-separated directories (an empty entry is
// the current directory).
std::optional<std::string> find_program(std::string_view name, std::string_view search_path);

// The directories of this process's PATH, or the system's default when it has none.
std::string environment_search_path();
