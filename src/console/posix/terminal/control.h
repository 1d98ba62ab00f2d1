#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

struct TerminalSize {
    int rows = 25;
    int cols = 80;
    bool operator==(const TerminalSize&) const = default;
};

// What a terminal gets for `written` where its output processing sends each line feed
// as CR LF (ONLCR, as raw mode leaves it), or with `line_feed_returns` false as written.
struct WireCount {
    std::size_t bytes = 0;
    // Line feeds: each one line end on the wire.
    std::size_t line_ends = 0;
    // Line ends that arrive as CR CR LF: a CR written just before a line feed that
    // brings its own.
    std::size_t doubled_returns = 0;
};

inline WireCount wire_count(std::string_view written, bool line_feed_returns = true) {
    WireCount count;
    for (std::size_t i = 0; i < written.size(); ++i) {
        if (written[i] != '\n') continue;
        ++count.line_ends;
        if (line_feed_returns && i > 0 && written[i - 1] == '\r') ++count.doubled_returns;
    }
    count.bytes = written.size() + (line_feed_returns ? count.line_ends : 0);
    return count;
}

inline std::size_t received_size(std::string_view written, bool line_feed_returns = true) {
    return wire_count(written, line_feed_returns).bytes;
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
    // Whether the terminal's output sends a line feed as CR LF (ONLCR), so that a line
    // feed alone also returns the cursor to the first column.
    virtual bool line_feed_returns() = 0;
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
