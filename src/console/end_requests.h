#pragma once

#include <string_view>

#include "console/fd_io.h"

// While it lives, a signal that asks the process to end is noted instead of ending it:
// the first one is kept (also one that came while the terminal was drawn on, since the
// same handlers take them from start to end), and a pipe turns readable so that whoever
// waits on it stops waiting. A second one before answer_all() ends the process at once,
// since the program is then stuck somewhere it does not look. The signals go back to
// their default actions when it goes, unless the terminal still holds them. One at a time.
class EndRequests {
  public:
    EndRequests();
    ~EndRequests();
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // From now on the program answers every request where it waits, and a second one is
    // only noted too: it must not cut short what the first one started.
    void answer_all();

    // Readable once a request has arrived; -1 on Windows, where no spooler is waited for.
    int fd() const;
    // The first request, 0 while none has come.
    int signal() const;
};

// Writes `rest` to `fd` as write_fully does (`wait_ms` as there), removing what was
// written from it, and gives way to a request to end: once one has come, even while it
// waits, it writes only what the descriptor takes without a long wait (GaveWay, with the
// rest left in `rest`), so that the program can go on to end.
Written write_giving_way(int fd, std::string_view& rest, int wait_ms = -1);
