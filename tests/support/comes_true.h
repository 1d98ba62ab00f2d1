#pragma once

#include <chrono>
#include <functional>
#include <thread>

// Looks again and again, `every` apart, until `holds` or `limit` is over; says which.
inline bool comes_true(const std::function<bool()>& holds, std::chrono::milliseconds limit,
                       std::chrono::milliseconds every = std::chrono::milliseconds(5)) {
    const auto give_up = std::chrono::steady_clock::now() + limit;
    while (!holds()) {
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}
