#pragma once

#include <sys/types.h>

#include <chrono>

#include "support/comes_true.h"
#include "support/process_state.h"

// Whether process `pid` is gone: no longer there, or dead and only waiting for whoever
// inherited it to reap it.
inline bool process_gone(pid_t pid) {
    const char state = process_state(pid);
    return state == 0 || state == 'Z';
}

// Waits until the process is gone or the time is over; says which.
inline bool process_gone_within(pid_t pid, std::chrono::seconds limit) {
    return comes_true([pid] { return process_gone(pid); }, limit, std::chrono::milliseconds(10));
}
