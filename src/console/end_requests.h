#pragma once

// While it lives, a signal that asks the process to end is noted instead of ending it:
// the first one is kept, and a pipe turns readable so that whoever waits on it stops
// waiting. A second one before answer_all() ends the process at once, since the program
// is then stuck somewhere it does not look. The signals go back to their default actions
// when it goes. One at a time.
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
