#pragma once

#include <optional>
#include <string>
#include <vector>

// One entry of the terminfo database as the renderer reads it: the names of the
// capabilities it uses (`STRING_NAMES`, `FLAG_NAMES`) and what the entry has of each.
struct TerminfoEntry {
    std::string name;
    // In the order of STRING_NAMES, each as the entry has it (delays included); empty
    // where it has none.
    std::vector<std::string> strings;
    std::vector<bool> flags;
    int colors = -1;

    const std::string& string(const char* cap_name) const;
};

// The string capabilities the renderer sends, and the flags that change how.
extern const std::vector<const char*> STRING_NAMES;
extern const std::vector<const char*> FLAG_NAMES;

// The entry of this name, wherever setupterm finds it (TERMINFO too); none if it finds none.
std::optional<TerminfoEntry> terminfo_entry(const std::string& name);

// Every entry in the database's folders, each name once, in order of name.
std::vector<TerminfoEntry> terminfo_entries();
