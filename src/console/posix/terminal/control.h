#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string_view>

struct TerminalSize {
    int rows = 25;
    int cols = 80;
    bool operator==(const TerminalSize&) const = default;
};

// How many bytes a terminal gets for `written`: its output processing sends each line
// end as CR LF.
inline std::size_t received_size(std::string_view written) {
    return written.size() +
           static_cast<std::size_t>(std::count(written.begin(), written.end(), '\n'));
}

// What happened to the process since it last looked: signals, noted by their handlers.
struct TerminalEvents {
    int ending_signal = 0;  // Ctrl-C, SIGTERM, SIGHUP or another request: the run must end
    bool stop = false;      // Ctrl-Z: give the terminal back and stop
    bool resumed = false;   // continued after a stop: whatever was drawn may be gone
    bool resized = false;

    bool any() const { return ending_signal != 0 || stop || resumed || resized; }
};

// The terminal a TerminalDisplay draws on, apart from where its bytes go: its size, the
// signals that concern it, raw mode and the way back to how it was found.
class TerminalControl {
  public:
    virtual ~TerminalControl() = default;
    virtual TerminalSize size() = 0;
    virtual TerminalEvents take_events() = 0;
    // Sleeps for the duration or until a signal arrives or a key is typed, whichever is
    // first.
    virtual void wait(std::chrono::milliseconds duration) = 0;
    // Puts the terminal back as it was found and stops the process; returns once it is
    // continued, the terminal raw again.
    virtual void suspend() = 0;
    // The bytes that give the terminal back, sent also if the process dies unexpectedly.
    virtual void set_leave_bytes(std::string_view bytes) = 0;
    // The display is done: the terminal as it was found, signals back to their defaults.
    virtual void release() = 0;
};
