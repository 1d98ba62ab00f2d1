#include "console/posix/spool/fallback_file.h"

#include "console/byte_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::string_view SYSTEM_TEMPORARY = "/tmp";

std::string_view without_trailing_slashes(std::string_view path) {
    const auto last = path.find_last_not_of('/');
    return last == std::string_view::npos ? "" : path.substr(0, last + 1);
}

// The name in the folder, one slash between them however the folder's name ends.
std::string joined(const std::string& directory, const std::string& name) {
    if (directory.empty()) return name;
    return std::string(without_trailing_slashes(directory)) + "/" + name;
}

}  // namespace

SavedCopy save_report(std::string_view bytes, const std::string& directory, std::time_t when) {
    SavedCopy copy;
    int fd = -1;
    for (int choice = 1; choice <= MAX_REPORT_NAMES && fd < 0; ++choice) {
        copy.path = joined(directory, report_file_name(when, choice));
        do {
            fd = ::open(copy.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        copy.error = errno;
        return copy;
    }
    // The umask may have taken more away; the owner must be able to read it back.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && write_fully(fd, bytes);
    const int write_error = errno;
    if (::close(fd) != 0 || !written) {
        copy.error = written ? errno : write_error;
        ::unlink(copy.path.c_str());
        return copy;
    }
    copy.saved = true;
    return copy;
}

std::string save_error_text(int error) {
    return std::strerror(error);
}

std::vector<ReportFolder> report_folders() {
    std::vector<ReportFolder> folders{{std::string(CURRENT_FOLDER), ""}};
    const char* home = std::getenv("HOME");
    if (home && *home) folders.push_back({std::string(HOME_FOLDER), home});
    // A TMPDIR that takes no copy (a file, a folder that cannot be written) is passed over
    // for the system's own.
    const char* temporary = std::getenv("TMPDIR");
    if (temporary && *temporary && without_trailing_slashes(temporary) != SYSTEM_TEMPORARY)
        folders.push_back({std::string(TEMPORARY_FOLDER), temporary});
    folders.push_back({std::string(TEMPORARY_FOLDER), std::string(SYSTEM_TEMPORARY)});
    return folders;
}
