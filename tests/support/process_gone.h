#pragma once

#include <sys/types.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

// Whether process `pid` is gone: no longer there, or dead and only waiting for whoever
// inherited it to reap it.
inline bool process_gone(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const auto after_name = line.rfind(") ");
    return after_name != std::string::npos && line.substr(after_name + 2, 1) == "Z";
}

// Waits until the process is gone or the time is over; says which.
inline bool process_gone_within(pid_t pid, std::chrono::seconds limit) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!process_gone(pid) && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return process_gone(pid);
}
