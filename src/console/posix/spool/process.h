#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One run of a command without a shell: input fed to its standard input, its standard
// output and error kept, a time limit after which it is ended. The command runs in a
// process group of its own, so that ending it ends whatever it started too.
struct ProcessRun {
    std::string path;               // the executable
    std::vector<std::string> args;  // argv, the first being the command's name
    std::string_view input;
    std::chrono::milliseconds timeout{30000};
    // Between the polite SIGTERM and SIGKILL once the time is up.
    std::chrono::milliseconds grace{1000};
    // Readable when the caller wants the command ended at once (-1: never).
    int cancel_fd = -1;
    // Told the time left, again and again (several times a second) while it runs.
    std::function<void(std::chrono::milliseconds left)> waiting{};
};

struct ProcessResult {
    // Unwatched: waiting on its pipes failed, so it was stopped before its time.
    // Cancelled: stopped (or never started) because the cancel descriptor was readable.
    enum class End { Exited, Signalled, TimedOut, NotStarted, Unwatched, Cancelled };
    End end = End::NotStarted;
    int status = 0;  // the exit status, or the signal that ended it
    int error = 0;   // errno when it could not be started or watched
    // The bytes of the input it never read: not sent, or left in its pipe when it ended.
    std::size_t input_unread = 0;
    std::string out;
    std::string err;
};

// Only the first this many bytes of each output stream are kept; the rest is read and
// dropped so that the command never blocks on a full pipe.
constexpr std::size_t KEPT_OUTPUT = 64 * 1024;

ProcessResult run_process(const ProcessRun& run);
