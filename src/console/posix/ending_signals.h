#pragma once

#include <array>
#include <csignal>
#include <vector>

// The signals whose default action ends the process, in the two kinds the program answers
// differently. SIGPIPE and SIGXFSZ are not among them: the program ignores both, so that a
// write to a gone reader or past a file-size limit fails with EPIPE or EFBIG and is handled
// like any other failed write.
namespace ending_signals {

// Raised by a fault of the program itself: nothing after them can be trusted, so only the
// terminal is put back before the process dies of them.
inline constexpr std::array<int, 7> FAULTS = {SIGSEGV, SIGBUS, SIGFPE, SIGILL,
                                              SIGABRT, SIGSYS, SIGTRAP};

// Sent from outside to ask the process to end (a user, a terminal, a timer, a limit):
// they can wait until the program looks at them. The real-time signals are among them.
const std::vector<int>& requests();

}  // namespace ending_signals
