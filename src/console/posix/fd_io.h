#pragma once

#include <string_view>

#include "console/platform.h"

// What POSIX code adds to the descriptors' reading and writing: writes that never wait
// inside write(2), so that whatever they wait for (a terminal that stopped taking output,
// a reader that stopped reading) a signal's wake-up pipe still ends the wait.

// How a write that waits only in poll(2) stopped.
enum class WriteStop { Done, Woken, TimedOut, Failed };

// Writes `rest` to `fd`, removing what was written from it, waiting for `fd` to take more
// in poll(2) together with `wake_fd` (-1: none): Woken as soon as that turns readable,
// TimedOut once `wait_ms` (-1: no limit) have passed in all, Failed with errno set.
// Async-signal-safe: only poll(2), write(2), fcntl(2) and the monotonic clock.
WriteStop write_or_wake(int fd, std::string_view& rest, int wake_fd, int wait_ms);

// The descriptor to write `fd`'s bytes to without ever blocking in write(2): for a
// terminal whose descriptor blocks, a description of its own opened non-blocking (kept
// while `fd` is that terminal and it has not hung up), since the flag on `fd` itself would
// change it for every process that shares it, the shell too; else `fd`. Not for a signal
// handler.
int nonblocking_twin(int fd);
// Such a twin of its own for the caller to close; -1 when `fd` needs none or has none.
int open_nonblocking_twin(int fd);

// Reads whatever is waiting on a non-blocking descriptor, to throw it away: the bytes of
// a wake-up pipe only say that something happened.
void drain(int fd);
