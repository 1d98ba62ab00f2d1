#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Everything a platform provides, and all that the shared code may ask of it: each folder
// of src/console (posix/, windows/, web/) defines what is declared here, and the rest of
// the program calls no system of its own. Where a platform has no such thing, its folder
// says so in one file.

class Charset;
class Console;
class KeptPagePrinter;
struct SpoolSettings;

// The console for the process's streams.

// How the screens go out: drawn when standard output is a terminal that can draw them,
// or as plain lines whatever standard output is.
enum class ConsoleOutput { Automatic, Plain };

// The console on this process's standard input and output: drawn on the terminal when
// standard output is one (TERM set, not "dumb", and able to place the cursor); drawn on
// the terminal typed at and written as plain lines to standard output when only standard
// input is one; else written as plain lines. All of it in the user's character set, in
// which typed bytes are read too. In a web page: drawn on its canvas.
class SystemConsole {
  public:
    virtual ~SystemConsole() = default;
    virtual Console& console() = 0;
    // The errno of the write to standard output that failed; 0 while all succeeded.
    virtual int output_error() const = 0;
};

// `on_output_error` hears once of the first write to standard output that failed.
std::unique_ptr<SystemConsole> make_system_console(ConsoleOutput output, const Charset& charset,
                                                   std::function<void(int error)> on_output_error);

// The printer: the line printer of this system, its print spooler with the page saved to a
// file when no printer takes it; in a browser, its print dialog and the page offered as a
// file.
std::unique_ptr<KeptPagePrinter> make_system_printer(SpoolSettings settings);

// The process.

// What the process does with its standard streams before anything is written: a write that
// fails says so instead of ending the program, and a stream the program was started
// without stays closed.
void prepare_standard_streams();

// After a run that a signal (or on Windows, a control event) ended, with the console
// given back: ends the process as that signal ends it, so a calling shell sees it. Where
// no signal does that, returns; the exit status 128 + the signal then says it.
void end_by_signal(int signal);
// The signal that a write to a reader that has gone ends a process with; 0 where there is
// none and the write just fails.
int broken_pipe_signal();

// Reading and writing a descriptor (on Windows, the C runtime's stand-in for a handle).

// Standard output's and standard error's, the same numbers everywhere.
inline constexpr int STANDARD_OUTPUT = 1;
inline constexpr int STANDARD_ERROR = 2;

// Writes all of `bytes` to `fd`, retrying after signals and partial writes, and waiting
// for a descriptor that would block to take more (at most `wait_ms` in all; -1: as long
// as it takes). False when the descriptor refuses or the wait ran out. On POSIX it waits
// only in poll(2), never in write(2), so a signal handler may call it.
bool write_fully(int fd, std::string_view bytes, int wait_ms = -1);

// One read of at most `size` bytes from `fd` into `bytes`: the count read, 0 at the end of
// the input, or -1 with errno set. A descriptor that would block is waited for.
long read_some(int fd, unsigned char* bytes, std::size_t size);

// Requests to end.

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

// How a write that gives way to a request to end went; Failed leaves the reason in errno.
enum class Written { All, GaveWay, Failed };

// Writes `rest` to `fd` as write_fully does (`wait_ms` as there), removing what was
// written from it, and gives way to a request to end: once one has come, even while it
// waits, it writes only what the descriptor takes without a long wait (GaveWay, with the
// rest left in `rest`), so that the program can go on to end.
Written write_giving_way(int fd, std::string_view& rest, int wait_ms = -1);

// Terminals.

// Whether `fd` is a terminal (on Windows, a character device: a console, or NUL).
bool is_terminal(int fd);
// How many columns the terminal (or console) on `fd` has: none when `fd` is no terminal,
// 0 when it is one of a width not known.
std::optional<int> terminal_width(int fd);

// Character sets, for Charset.

// What some bytes of a set are.
enum class Reading {
    Character,   // one whole character
    Incomplete,  // the start of one: more bytes must follow
    Invalid,     // neither
    Unknown,     // the system knows no such set
};

struct CodesetReading {
    Reading reading = Reading::Invalid;
    char32_t ch = 0;  // the character, where there is one
};

// `bytes` read in `codeset` as one character.
CodesetReading read_codeset(std::string_view codeset, std::string_view bytes);

// The codeset of this process's locale (LC_ALL, LC_CTYPE, LANG); "" when that locale cannot
// be loaded. The program's own locale is left as it was.
std::string locale_codeset();

// The local time.

// The moment in the user's time zone.
std::tm local_time(std::time_t when);
