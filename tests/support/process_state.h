#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <fstream>
#include <string>

#include "support/read_file.h"

// The state letter from /proc/PID/stat ('S' asleep, 'R' running, ...), or 0 when gone.
inline char process_state(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat").value_or("");
    // The name in parentheses may hold anything, spaces too.
    const std::size_t end = stat.rfind(')');
    return end == std::string::npos || end + 2 >= stat.size() ? 0 : stat[end + 2];
}

// Whether process `pid` (a child of the caller, or the caller's own) is asleep in write(2)
// on descriptor `fd`, as the kernel shows it.
inline bool asleep_writing(pid_t pid, int fd) {
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    std::string first;
    syscall >> number >> first;
    return process_state(pid) == 'S' && number == SYS_write && first.size() > 2 &&
           std::stol(first, nullptr, 16) == fd;
}
