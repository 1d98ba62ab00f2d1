/*
 * Writes a report to a new file that only its owner can read and write, and lists the folders to
 * try for it. A name already taken leads to the next choice, and a file that could not be
 * completed is unlinked again.
 */
#include "console/posix/spool/fallback_file.h"

#include "console/byte_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

SavedCopy save_report(std::string_view bytes, const std::string& directory, std::time_t when) {
    SavedCopy copy;
    const std::string prefix = directory.empty() ? "" : directory + "/";
    int fd = -1;
    for (int choice = 1; choice <= MAX_REPORT_NAMES && fd < 0; ++choice) {
        copy.path = prefix + report_file_name(when, choice);
        do {
            // O_EXCL makes the open fail if the name exists, so an earlier report is never
            // overwritten.
            fd = ::open(copy.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                        S_IRUSR | S_IWUSR);
        } while (fd < 0 && errno == EINTR);
        // Only a taken name is worth another try; errno stays as open left it for the error below.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        copy.error = errno;
        return copy;
    }
    // The umask may have taken more away; the owner must be able to read it back.
    const bool written = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && write_fully(fd, bytes);
    // Kept now because close may change errno.
    const int write_error = errno;
    // close comes first in the test so that it runs even after a failed write.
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
    const char* temporary = std::getenv("TMPDIR");
    folders.push_back(
        {std::string(TEMPORARY_FOLDER), temporary && *temporary ? temporary : "/tmp"});
    return folders;
}
