#pragma once

#include "console/platform.h"

// What POSIX code adds to the descriptors' reading and writing.

// Reads whatever is waiting on a non-blocking descriptor, to throw it away: the bytes of
// a wake-up pipe only say that something happened.
void drain(int fd);
