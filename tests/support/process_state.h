#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "support/read_file.h"

// The state letter from /proc/PID/stat ('S' asleep, 'R' running, ...), or 0 when gone.
inline char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The name in parentheses may hold anything, spaces too.
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// What descriptor `fd` of process `pid` is open on ("/dev/pts/3", "pipe:[1234]"), or "".
inline std::string open_on(pid_t pid, int fd) {
    char target[256];
    const std::string link = "/proc/" + std::to_string(pid) + "/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// Whether process `pid` (a child of the caller, or the caller's own) is asleep waiting to
// write on descriptor `fd`, as the kernel shows it: in write(2) on it, or in poll(2) for it
// (or another descriptor of the same file) to take more.
inline bool asleep_writing(pid_t pid, int fd) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string first;
    std::string second;
    syscall >> number >> first >> second;
    if (process_state(pid) != 'S' || first.size() <= 2 || second.size() <= 2) return false;
    if (number == SYS_write) return std::stol(first, nullptr, 16) == fd;
#ifdef SYS_poll
    const bool polls = number == SYS_poll || number == SYS_ppoll;
#else
    const bool polls = number == SYS_ppoll;
#endif
    if (!polls) return false;
    // The poll(2) list, read from the process's memory.
    std::vector<pollfd> waited(std::stoul(second, nullptr, 16));
    const int memory = ::open(("/proc/" + std::to_string(pid) + "/mem").c_str(), O_RDONLY);
    const auto size = static_cast<ssize_t>(waited.size() * sizeof(pollfd));
    const bool read = memory >= 0 && ::pread(memory, waited.data(), static_cast<size_t>(size),
                                             std::stol(first, nullptr, 16)) == size;
    if (memory >= 0) ::close(memory);
    const std::string file = open_on(pid, fd);
    for (const pollfd& entry : waited) {
        if (read && (entry.events & POLLOUT) != 0 && open_on(pid, entry.fd) == file &&
            !file.empty())
            return true;
    }
    return false;
}
