#pragma once

#include <csignal>
#include <vector>

// While it lives, a signal that asks the process to end is noted instead of ending it:
// the first one is kept, and a pipe turns readable so that whoever waits on it stops
// waiting. The actions from before are put back when it goes. One at a time.
class EndRequests {
  public:
    EndRequests();
    ~EndRequests();
    EndRequests(const EndRequests&) = delete;
    EndRequests& operator=(const EndRequests&) = delete;

    // Readable once a request has arrived.
    int fd() const;
    // The first request, 0 while none has come.
    int signal() const;
};

// Holds back the signals that ask the process to end while it lives, so that one sent
// while their handlers change hands reaches the new ones.
class EndRequestsHeld {
  public:
    EndRequestsHeld();
    ~EndRequestsHeld();
    EndRequestsHeld(const EndRequestsHeld&) = delete;
    EndRequestsHeld& operator=(const EndRequestsHeld&) = delete;

  private:
    sigset_t saved_;
};
