// A name full of terminal control sequences, typed at the keyboard or read from a file,
// run by the built program on a pseudo-terminal of our own (or a pipe), with every byte
// the program writes recorded: none of the sequences may reach the terminal.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "console/cp437.h"
#include "console/input_decoder.h"
#include "content/statement_table.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// A window title change, a clear screen, and C1 controls both as UTF-8 and as raw bytes.
const std::string HOSTILE_NAME =
    "Eve\x1b]2;title\x07"
    "\x1b[2J"
    "\xc2\x9b"
    "31m"
    "\xc2\x9d"
    "0;pwned\x07"
    "\x9b\x9d\x90"
    "Zed";

enum class Mode {
    Typed,     // keyboard and screen on the terminal, the name typed
    FromFile,  // drawn on the terminal, the replies read from a file
    Plain,     // replies from a file, plain lines to a pipe
};

struct Recorded {
    std::string bytes;
    int status = -1;
};

class ProgramOnPty {
  public:
    ProgramOnPty() {
        std::string pattern = (fs::temp_directory_path() / "talivornexa-inject-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
        dir_ = pattern;
        fs::create_directory(dir_ / "cwd");
        fs::create_directory(dir_ / "empty-path");
    }
    ~ProgramOnPty() { fs::remove_all(dir_); }

    // Runs the program to the first statement with `name` given and lets the input end
    // there; returns everything it wrote.
    Recorded run(Mode mode, const std::string& name) {
        std::ofstream(dir_ / "input", std::ios::binary) << name << "\n";
        int out = -1;
        pid_t pid = -1;
        if (mode == Mode::Plain) {
            int pipe_fds[2];
            if (pipe(pipe_fds) != 0) return {};
            pid = fork();
            if (pid == 0) {
                dup2(pipe_fds[1], STDOUT_FILENO);
                const int null = open("/dev/null", O_WRONLY);
                if (null >= 0) dup2(null, STDERR_FILENO);
                exec_program(true);
            }
            close(pipe_fds[1]);
            out = pipe_fds[0];
        } else {
            winsize size{};
            size.ws_row = 25;
            size.ws_col = 80;
            pid = forkpty(&out, nullptr, nullptr, &size);
            if (pid == 0) exec_program(mode == Mode::FromFile);
        }
        if (pid < 0) return {};

        Recorded recorded;
        const auto deadline = steady_clock::now() + std::chrono::seconds(20);
        if (mode == Mode::Typed) {
            // Typed only once the prompt is up, with the keyboard in raw mode.
            if (read_until(out, recorded.bytes, "what is your name?", deadline)) {
                write_all(out, name + "\r");
            }
            if (read_until(out, recorded.bytes, first_statement(), deadline)) {
                write_all(out, "\x04");
            }
        }
        read_until(out, recorded.bytes, {}, deadline);
        close(out);
        if (steady_clock::now() >= deadline) kill(pid, SIGKILL);
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        recorded.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
        return recorded;
    }

  private:
    static std::string first_statement() {
        return std::string(statement_entry(1).statement_text).substr(0, 20);
    }

    [[noreturn]] void exec_program(bool from_file) {
        if (chdir((dir_ / "cwd").c_str()) != 0) _exit(126);
        if (from_file) {
            const int in = open((dir_ / "input").c_str(), O_RDONLY);
            if (in < 0) _exit(126);
            dup2(in, STDIN_FILENO);
        }
        const std::string path = "PATH=" + (dir_ / "empty-path").string();
        char term[] = "TERM=xterm-256color";
        char* argv[] = {const_cast<char*>(TALIVORNEXA_BINARY), nullptr};
        char* envp[] = {const_cast<char*>(path.c_str()), term, nullptr};
        execve(TALIVORNEXA_BINARY, argv, envp);
        _exit(127);
    }

    static void write_all(int fd, std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = write(fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    // Reads until `wanted` has been written (empty: until the program's end) or the
    // deadline; says whether it was seen.
    static bool read_until(int fd, std::string& bytes, std::string_view wanted,
                           steady_clock::time_point deadline) {
        const std::size_t from = bytes.size();
        for (;;) {
            if (!wanted.empty() && bytes.find(wanted, from) != std::string::npos) return true;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return wanted.empty();  // EOF, or EIO once the terminal's other end closed
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    }

    fs::path dir_;
};

// Whatever the bytes, a terminal can only draw them: UTF-8 with no C1 control, no C0
// control but the line end, return and backspace, and every escape a complete CSI
// sequence (no string sequence such as a title, nothing half-open).
testing::AssertionResult only_draws(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == 0x1B) {
            if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
                return testing::AssertionFailure() << "an escape that is no CSI at byte " << i;
            }
            std::size_t j = i + 2;
            while (j < bytes.size() && bytes[j] >= 0x20 && bytes[j] <= 0x3F)
                ++j;
            if (j >= bytes.size() || bytes[j] < 0x40 || bytes[j] > 0x7E) {
                return testing::AssertionFailure() << "an unfinished CSI at byte " << i;
            }
            i = j;
        } else if (b < 0x20 || b == 0x7F) {
            if (b != '\n' && b != '\r' && b != '\b') {
                return testing::AssertionFailure() << "control byte " << int{b} << " at " << i;
            }
        } else if (b >= 0x80) {
            const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 ? 1 : 0;
            if (extra == 0 || i + extra >= bytes.size() ||
                (b == 0xC2 && static_cast<unsigned char>(bytes[i + 1]) < 0xA0)) {
                return testing::AssertionFailure() << "a raw or C1 byte " << int{b} << " at " << i;
            }
            for (int k = 1; k <= extra; ++k) {
                if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) {
                    return testing::AssertionFailure() << "bad UTF-8 at byte " << i;
                }
            }
            i += extra;
        }
    }
    return testing::AssertionSuccess();
}

// The printable characters the keyboard keeps of the name, as the user would type them,
// Enter included.
std::string kept_of(const std::string& name) {
    InputDecoder decoder(true);
    for (char ch : name + "\r")
        decoder.feed(static_cast<unsigned char>(ch));
    std::string kept;
    while (decoder.has_key()) {
        const Key key = decoder.take_key();
        if (key.kind == KeyKind::Char) kept += static_cast<char>(key.ch);
    }
    return cp437::to_utf8(kept);
}

TEST(InjectionName, ControlSequencesInTheNameNeverReachTheTerminal) {
    const std::string clean = kept_of(HOSTILE_NAME);
    EXPECT_TRUE(clean.starts_with("Eve") && clean.ends_with("Zed")) << clean;
    EXPECT_EQ(clean.find("title"), std::string::npos);
    EXPECT_EQ(clean.find("pwned"), std::string::npos);

    const struct {
        const char* what;
        Mode mode;
    } cases[] = {
        {"typed on the terminal", Mode::Typed},
        {"read from a file, drawn on the terminal", Mode::FromFile},
        {"read from a file, written as plain lines", Mode::Plain},
    };
    ProgramOnPty program;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Recorded hostile = program.run(c.mode, HOSTILE_NAME);
        EXPECT_EQ(hostile.status, 1) << "the input ends at statement 1";
        EXPECT_NE(hostile.bytes.find(clean), std::string::npos) << "the name is shown";
        EXPECT_TRUE(only_draws(hostile.bytes));
        // The terminal gets just what the name's printable characters alone would give.
        EXPECT_EQ(hostile.bytes, program.run(c.mode, clean).bytes);
    }
}

}  // namespace
