/*
 * Looks up a command by name in a colon-separated list of directories, and supplies that list from
 * PATH or the system's default. The first match wins, so the order of the directories matters.
 */
#include "console/posix/spool/path_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

bool is_executable_file(const std::string& path) {
    struct stat info {};
    // Directories can carry execute permission too, so the file type is checked as well.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::string> find_program(std::string_view name, std::string_view search_path) {
    for (;;) {
        const auto colon = search_path.find(':');
        // With no colon left, substr takes the whole rest: "/bin::/opt" gives "/bin", "" and
        // "/opt".
        const std::string_view dir = search_path.substr(0, colon);
        std::string candidate = dir.empty() ? "." : std::string(dir);
        candidate += '/';
        candidate += name;
        if (is_executable_file(candidate)) return candidate;
        if (colon == std::string_view::npos) return std::nullopt;
        search_path.remove_prefix(colon + 1);
    }
}

std::string environment_search_path() {
    if (const char* path = std::getenv("PATH")) return path;
    // The first call only measures; the size includes the ending null, cut off below.
    const std::size_t size = ::confstr(_CS_PATH, nullptr, 0);
    std::string path(size, '\0');
    ::confstr(_CS_PATH, path.data(), size);
    path.resize(size > 0 ? size - 1 : 0);
    return path;
}
