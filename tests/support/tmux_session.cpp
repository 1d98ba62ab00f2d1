/*
 * Runs a command inside a tmux server of its own and reads back what its terminal shows. The
 * constructor prepares the environment and starts a detached session; after that each method
 * starts a short-lived tmux client, which finds the server by the socket name, and waits for it to
 * end. Captured screens come back as text, or go through a small parser that turns colour
 * sequences into cells. Ending the session stops the server and removes its socket, at the latest
 * on destruction.
 */
#include "support/tmux_session.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr std::string_view SESSION = "main";

// Runs a program (looked up on PATH) without a shell; returns what it wrote on stdout.
std::string run(const std::vector<std::string>& argv, const std::vector<std::string>& environment) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order in the child: the write end must become stdout before the
    // original descriptors are closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    // With /dev/null as stdin the child cannot take input meant for the test process.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& e : environment)
        env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to drop its write end before reading. While it held one, the pipe would never
    // report end of file and the loop below would not finish.
    close(out[1]);
    std::string output;
    if (failed == 0) {
        char buffer[4096];
        // Only a read of 0, the end of file, ends the loop normally; an interrupted read is tried
        // again, and another error stops it with what has arrived so far.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) != 0;) {
            if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
            if (n < 0 && errno != EINTR) break;
        }
    }
    close(out[0]);
    // posix_spawnp returns its error number, so strerror takes that and not errno. The throw waits
    // until both pipe ends are closed.
    if (failed != 0)
        throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(failed));
    int status = 0;
    // Reaps the child so that no zombie stays behind, trying again when a signal interrupts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return output;
}

std::string unique_socket() {
    // The process id keeps test processes running side by side apart, the counter the sessions
    // within one process.
    static std::atomic<int> count{0};
    return "talivornexa-test-" + std::to_string(getpid()) + "-" + std::to_string(++count);
}

// Decodes one UTF-8 character at text[i], advancing i; bad bytes read as U+FFFD.
char32_t next_char(std::string_view text, std::size_t& i) {
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80) return lead;
    // The lead byte tells how many bytes follow, and the shifted mask keeps its payload bits. For
    // E2 94 80, two follow, the mask is 0x0F, and the value grows from 0x2 to 0x94 to 0x2500. A
    // stray continuation byte has none to follow and uses up one byte.
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0) return 0xFFFD;
    char32_t ch = lead & (0x3F >> extra);
    for (int k = 0; k < extra && i < text.size(); ++k) {
        ch = (ch << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    return ch;
}

// Changes only the colours of `pen`, which keeps its state from one sequence to the next. Codes
// for other attributes, such as bold, are passed over.
void apply_sgr(std::string_view parameters, TmuxSession::Cell& pen) {
    std::vector<int> codes;
    std::size_t start = 0;
    // The `<=` lets an empty parameter list still yield one part, read as 0, so ESC [ m resets the
    // colours just as ESC [ 0 m does.
    while (start <= parameters.size()) {
        const std::size_t end = std::min(parameters.find(';', start), parameters.size());
        const std::string_view part = parameters.substr(start, end - start);
        codes.push_back(part.empty() ? 0 : std::stoi(std::string(part)));
        start = end + 1;
    }
    for (std::size_t k = 0; k < codes.size(); ++k) {
        const int code = codes[k];
        if (code == 0) {
            pen.fg = pen.bg = TmuxSession::DEFAULT_COLOR;
        } else if (code >= 30 && code <= 37) {
            pen.fg = code - 30;
        } else if (code >= 90 && code <= 97) {
            // The bright colours follow the eight normal ones: 91 becomes 9.
            pen.fg = code - 90 + 8;
        } else if (code == 39) {
            pen.fg = TmuxSession::DEFAULT_COLOR;
        } else if (code >= 40 && code <= 47) {
            pen.bg = code - 40;
        } else if (code >= 100 && code <= 107) {
            pen.bg = code - 100 + 8;
        } else if (code == 49) {
            pen.bg = TmuxSession::DEFAULT_COLOR;
        } else if ((code == 38 || code == 48) && k + 2 < codes.size() && codes[k + 1] == 5) {
            (code == 38 ? pen.fg : pen.bg) = codes[k + 2];
            // Skips the two arguments just used. In 38;5;31 the 31 is a palette index and would
            // otherwise be applied as a code for red.
            k += 2;
        }
    }
}

}  // namespace

// `options.unset` removes variables from the environment each tmux client gets, while
// `options.env` is handed to the new session with -e. The environment must be complete before the
// first call of tmux(), which also starts the server.
TmuxSession::TmuxSession(const std::string& command, Options options) : socket_(unique_socket()) {
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        const std::string_view name = entry.substr(0, entry.find('='));
        bool keep = true;
        for (const std::string& u : options.unset)
            keep = keep && name != u;
        if (keep) environment_.emplace_back(entry);
    }
    std::vector<std::string> arguments = {"new-session", "-d",
                                          "-s",          std::string(SESSION),
                                          "-x",          std::to_string(options.cols),
                                          "-y",          std::to_string(options.rows)};
    for (const auto& [name, value] : options.env) {
        arguments.push_back("-e");
        arguments.push_back(name + "=" + value);
    }
    arguments.push_back(command);
    // In the same command list, so it holds before the command can end.
    for (const char* more : {";", "set-option", "-g", "remain-on-exit", "on"})
        arguments.push_back(more);
    // With remain-on-exit the pane outlives its command, so the last screen and the exit status
    // can still be read afterwards.
    tmux(arguments);
    // -L takes only a socket name, so the server is asked for the full path, which kill() needs to
    // remove the file. The newline that tmux prints after it is cut off.
    socket_path_ = tmux({"display-message", "-p", "#{socket_path}"});
    if (!socket_path_.empty() && socket_path_.back() == '\n') socket_path_.pop_back();
}

TmuxSession::~TmuxSession() {
    // An exception leaving a destructor would end the whole test program.
    try {
        kill();
    } catch (...) {
    }
}

void TmuxSession::kill() {
    if (killed_) return;
    // Set before the command runs, so that the destructor does not try again if it throws.
    killed_ = true;
    tmux({"kill-server"});
    // The server leaves its socket behind.
    if (!socket_path_.empty()) unlink(socket_path_.c_str());
}

std::string TmuxSession::tmux(std::vector<std::string> arguments) const {
    // The socket name keeps this server apart from one the user may be running, and /dev/null as
    // configuration keeps the user's settings out. These options must stand before the tmux
    // command.
    arguments.insert(arguments.begin(), {"tmux", "-L", socket_, "-f", "/dev/null"});
    return run(arguments, environment_);
}

// With -l the text is sent letter by letter: "Enter" types five letters here, while press() sends
// the key of that name.
void TmuxSession::type(std::string_view text) const {
    tmux({"send-keys", "-t", std::string(SESSION), "-l", std::string(text)});
}

void TmuxSession::press(std::string_view key) const {
    tmux({"send-keys", "-t", std::string(SESSION), std::string(key)});
}

void TmuxSession::resize(int cols, int rows) const {
    tmux({"resize-window", "-t", std::string(SESSION), "-x", std::to_string(cols), "-y",
          std::to_string(rows)});
}

// tmux gives the pipe command to a shell, so the file name is put in single quotes and each quote
// within it becomes '\'': a'b turns into 'a'\''b'. Output from before the call is not recorded,
// and an existing file is appended to.
void TmuxSession::record_output(const std::string& file) const {
    std::string quoted = "'";
    for (const char c : file)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    tmux({"pipe-pane", "-o", "-t", std::string(SESSION), "cat >> " + quoted + "'"});
}

std::string TmuxSession::text() const {
    return tmux({"capture-pane", "-p", "-t", std::string(SESSION)});
}

std::string TmuxSession::text_with_colors() const {
    return tmux({"capture-pane", "-p", "-e", "-t", std::string(SESSION)});
}

// tmux trims trailing spaces here, so rows may be shorter than the terminal is wide; all_cells()
// keeps those spaces with -N.
std::vector<std::vector<TmuxSession::Cell>> TmuxSession::cells() const {
    return parse_cells(text_with_colors());
}

std::vector<std::vector<TmuxSession::Cell>> TmuxSession::all_cells() const {
    return parse_cells(tmux({"capture-pane", "-p", "-e", "-N", "-t", std::string(SESSION)}));
}

bool TmuxSession::cursor_visible() const {
    return tmux({"display-message", "-p", "-t", std::string(SESSION), "#{cursor_flag}"}) == "1\n";
}

// Row first, then column, both counted from 1 where tmux counts from 0: "4 10" gives {5, 11}.
// Output without a space gives {0, 0}, which is no valid position.
std::pair<int, int> TmuxSession::cursor() const {
    const std::string out =
        tmux({"display-message", "-p", "-t", std::string(SESSION), "#{cursor_y} #{cursor_x}"});
    const std::size_t space = out.find(' ');
    if (space == std::string::npos) return {0, 0};
    return {std::stoi(out.substr(0, space)) + 1, std::stoi(out.substr(space + 1)) + 1};
}

bool TmuxSession::wait_until(const std::function<bool(const std::string&)>& ready,
                             std::chrono::milliseconds timeout) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    // The screen is tested before the clock, so `ready` is asked at least once even with a timeout
    // of zero.
    for (;;) {
        if (ready(text())) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
}

bool TmuxSession::wait_for(std::string_view wanted, std::chrono::milliseconds timeout) const {
    return wait_until(
        [wanted](const std::string& t) { return t.find(wanted) != std::string::npos; }, timeout);
}

std::optional<int> TmuxSession::exit_status() const {
    const std::string out = tmux({"display-message", "-p", "-t", std::string(SESSION),
                                  "#{pane_dead} #{pane_dead_status} #{pane_dead_signal}"});
    // A dead pane prints "1", then the status or the signal, with the other left empty. "1 3 "
    // returns 3; "1  15" has an empty status and returns 128 + 15 = 143, as a shell reports it. A
    // pane still running gives no value.
    if (out.rfind("1 ", 0) != 0) return std::nullopt;
    const std::string status = out.substr(2, out.find(' ', 2) - 2);
    const std::string signal = out.substr(out.find(' ', 2) + 1);
    if (!status.empty() && std::isdigit(static_cast<unsigned char>(status[0])))
        return std::stoi(status);
    if (!signal.empty() && std::isdigit(static_cast<unsigned char>(signal[0])))
        return 128 + std::stoi(signal);
    return std::nullopt;
}

int TmuxSession::pane_pid() const {
    return std::stoi(tmux({"display-message", "-p", "-t", std::string(SESSION), "#{pane_pid}"}));
}

std::vector<std::vector<TmuxSession::Cell>> TmuxSession::parse_cells(std::string_view captured) {
    std::vector<std::vector<Cell>> rows(1);
    // The pen lives outside the row handling, so a colour set on one row holds on the next until a
    // sequence changes it.
    Cell pen;
    for (std::size_t i = 0; i < captured.size();) {
        if (captured[i] == '\n') {
            rows.emplace_back();
            ++i;
        } else if (captured[i] == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
            // Finds the byte that ends the sequence. Only `m` affects the pen; other sequences are
            // skipped without making a cell, and one cut off by the end of the text stops the
            // parse.
            const std::size_t end = captured.find_first_not_of("0123456789;:", i + 2);
            if (end == std::string_view::npos) break;
            if (captured[end] == 'm') apply_sgr(captured.substr(i + 2, end - i - 2), pen);
            i = end + 1;
        } else {
            Cell cell = pen;
            cell.ch = next_char(captured, i);
            rows.back().push_back(cell);
        }
    }
    // The newline after the last row has opened one row too many. Blank rows before it stay, so
    // that indexes still match terminal rows.
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

// Rows count from 1, and a number past the end gives "". For the last row without a newline, the
// oversized length is clamped by substr.
std::string text_row(const std::string& text, int number) {
    std::size_t start = 0;
    for (int r = 1; r < number && start != std::string::npos; ++r) {
        start = text.find('\n', start);
        if (start != std::string::npos) ++start;
    }
    if (start == std::string::npos) return "";
    return text.substr(start, text.find('\n', start) - start);
}

// The last row that is not empty: "a\nb\n\n" gives "b". A row of spaces counts as not empty.
std::string last_row(const std::string& text) {
    const std::size_t end = text.find_last_not_of('\n');
    if (end == std::string::npos) return "";
    const std::size_t start = text.rfind('\n', end);
    const std::size_t first = start == std::string::npos ? 0 : start + 1;
    return text.substr(first, end + 1 - first);
}
