#pragma once

#include <cstddef>
#include <string_view>

// Writes all of `bytes` to `fd`, retrying after signals and partial writes, and waiting
// for a descriptor that would block to take more (at most `wait_ms` in all; -1: as long
// as it takes). False when the descriptor refuses or the wait ran out. On POSIX it waits
// only in poll(2), never in write(2), so a signal handler may call it.
bool write_fully(int fd, std::string_view bytes, int wait_ms = -1);

// One read of at most `size` bytes from `fd` into `bytes`: the count read, 0 at the end of
// the input, or -1 with errno set. A descriptor that would block is waited for.
long read_some(int fd, unsigned char* bytes, std::size_t size);

// How a write that gives way to a request to end went; Failed leaves the reason in errno.
enum class Written { All, GaveWay, Failed };

// Reads whatever is waiting on a non-blocking descriptor, to throw it away: the bytes of
// a wake-up pipe only say that something happened.
void drain(int fd);
