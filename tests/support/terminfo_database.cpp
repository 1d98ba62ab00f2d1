/*
 * Reads entries through the curses library's terminfo calls into plain TerminfoEntry values. A
 * folder walk collects the names, each is loaded on its own, and the results are copied out before
 * the library's terminal is freed. The loading goes through the global cur_term, so only one entry
 * can be loaded at a time.
 */
#include "support/terminfo_database.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <set>

// <term.h> defines every capability name as a macro; it is kept to this file.
#include <curses.h>
#include <term.h>

const std::vector<const char*> STRING_NAMES = {
    "cup",  "cuu",  "cud",   "cuf",   "cub",  "hpa",   "cr",    "cub1", "cud1",
    "ech",  "el",   "ed",    "clear", "csr",  "indn",  "rin",   "ind",  "ri",
    "rmam", "smam", "civis", "cnorm", "sgr0", "setaf", "setab", "op",   "bold"};
const std::vector<const char*> FLAG_NAMES = {"am", "xenl", "bce"};

const std::string& TerminfoEntry::string(const char* cap_name) const {
    // Gives the reference something lasting to point to when the name is not in STRING_NAMES.
    static const std::string none;
    for (std::size_t i = 0; i < STRING_NAMES.size(); ++i) {
        if (std::string_view(STRING_NAMES[i]) == cap_name) return strings[i];
    }
    return none;
}

namespace {

std::set<std::string> entry_names() {
    namespace fs = std::filesystem;
    // The set drops a name found in several folders and gives terminfo_entries its order.
    std::set<std::string> names;
    for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
        std::error_code error;
        // A folder that is missing or cannot be read sets the error and ends only its own walk.
        for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            // Each entry once, under the name of its file: other names link to it.
            if (it->is_regular_file() && !it->is_symlink()) {
                names.insert(it->path().filename().string());
            }
        }
    }
    return names;
}

}  // namespace

std::optional<TerminfoEntry> terminfo_entry(const std::string& name) {
    int error = 0;
    // A hardcopy terminal's entry is loaded too, though setupterm fails.
    setupterm(name.c_str(), -1, &error);
    if (error != 1 || cur_term == nullptr) return std::nullopt;
    TerminfoEntry entry{name, {}, {}, tigetnum("colors")};
    for (const char* cap : STRING_NAMES) {
        const char* value = tigetstr(cap);
        // tigetstr gives null for an absent capability and -1 for a name that is not a string
        // capability; both become an empty string, which keeps `strings` in step with
        // STRING_NAMES.
        const bool has = value != nullptr && value != reinterpret_cast<const char*>(-1);
        entry.strings.emplace_back(has ? value : "");
    }
    for (const char* flag : FLAG_NAMES)
        entry.flags.push_back(tigetflag(flag) == 1);
    del_curterm(cur_term);
    cur_term = nullptr;
    return entry;
}

std::vector<TerminfoEntry> terminfo_entries() {
    std::vector<TerminfoEntry> entries;
    for (const std::string& name : entry_names()) {
        if (std::optional<TerminfoEntry> entry = terminfo_entry(name))
            entries.push_back(std::move(*entry));
    }
    return entries;
}
