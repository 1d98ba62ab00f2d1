#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A program run on a pseudo-terminal of its own, as a user's terminal would run it:
// what is typed goes in as keys, and every byte the program writes to the terminal is
// kept in order.
class PtyProgram {
  public:
    // `argv[0]` is the program's path; `env` is all of its environment ("NAME=value").
    PtyProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, int rows,
               int cols);
    // A program still running is killed.
    ~PtyProgram();
    PtyProgram(const PtyProgram&) = delete;
    PtyProgram& operator=(const PtyProgram&) = delete;

    void type(std::string_view keys);
    // Writes on the terminal as another program would (`wall`, a background job): the
    // bytes show on it without reaching the program.
    void write_on_terminal(std::string_view bytes) const;

    // Reads what the program writes until `shown` holds at a moment when nothing more is
    // on its way: nothing left to read, and the program and every process it started
    // asleep (waiting for a key, say). False when `limit` runs out first, or the output
    // ends.
    bool wait_until(const std::function<bool()>& shown, std::chrono::milliseconds limit);

    // Reads to the end of the output and reaps the program: its exit status, or -1 when it
    // was still running at `limit` (it is killed then) or a signal ended it.
    int wait_exit(std::chrono::milliseconds limit);
    // As wait_exit() without reading any more of the output, as a terminal that stopped
    // taking it.
    int wait_exit_unread(std::chrono::milliseconds limit);
    // The signal that ended the program, once wait_exit() has reaped it; 0 for none.
    int ended_by() const { return ended_by_; }

    // Suspends the terminal's output, as a stalled connection or XOFF does: the program's
    // writes wait until it is resumed.
    void suspend_output() const;
    void resume_output() const;
    // The terminal's settings as the program has left them.
    termios settings() const;
    pid_t pid() const { return pid_; }

    // Asks the program to end (SIGTERM).
    void terminate();

    const std::string& output() const { return output_; }

  private:
    // Reads for at most `wait`; false once the output has ended.
    bool read_some(std::chrono::milliseconds wait);
    bool all_asleep() const;
    // Waits for the program's end until `deadline`: its exit status, or -1.
    int reap(std::chrono::steady_clock::time_point deadline);

    pid_t pid_ = -1;
    int master_ = -1;
    bool ended_ = false;
    bool reaped_ = false;
    int ended_by_ = 0;
    std::string output_;
};
