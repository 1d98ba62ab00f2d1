#include "support/xterm_replay.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/read_file.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs node on the replay script; its standard output, or what went wrong.
std::string run_node(const std::vector<std::string>& args, const fs::path& errors) {
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int err = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (err < 0) _exit(126);
        dup2(err, STDERR_FILENO);
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[65536];
    for (;;) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        throw std::runtime_error("node " + args[1] + " failed (status " + std::to_string(code) +
                                 (code == 127 ? ": is node installed?" : "") +
                                 "): " + read_file(errors).value_or(""));
    }
    return text;
}

void expect_word(std::istream& in, const std::string& word) {
    std::string got;
    if (!(in >> got) || got != word) {
        throw std::runtime_error("xterm replay: '" + word + "' expected, '" + got + "' read");
    }
}

TerminalShot parse_shot(std::istream& in, int rows, int cols) {
    TerminalShot shot(rows, cols);
    std::size_t offset = 0;
    expect_word(in, "checkpoint");
    in >> offset;
    expect_word(in, "cursor");
    int hidden = 0;
    in >> shot.cursor_row >> shot.cursor_col >> hidden;
    shot.cursor_hidden = hidden != 0;
    for (int r = 1; r <= rows; ++r) {
        expect_word(in, "row");
        int row = 0;
        in >> row;
        for (int c = 1; c <= cols; ++c) {
            TerminalShot::Cell& cell = shot.cell(r, c);
            std::uint32_t ch = 0;
            int reverse = 0;
            in >> ch >> cell.fg >> cell.bg >> reverse;
            cell.ch = ch;
            cell.reverse = reverse != 0;
        }
    }
    if (!in) throw std::runtime_error("xterm replay: its output ended early");
    return shot;
}

}  // namespace

std::vector<TerminalShot> xterm_replay(const std::string& bytes, int rows, int cols,
                                       const std::vector<std::size_t>& offsets) {
    const TemporaryFolder folder;
    const fs::path input = folder.path / "bytes";
    std::ofstream(input, std::ios::binary) << bytes;
    std::vector<std::string> args{"node", TALIVORNEXA_XTERM_REPLAY, input.string(),
                                  std::to_string(cols), std::to_string(rows)};
    for (std::size_t offset : offsets)
        args.push_back(std::to_string(offset));
    std::istringstream out(run_node(args, folder.path / "errors"));
    std::vector<TerminalShot> shots;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        shots.push_back(parse_shot(out, rows, cols));
    return shots;
}
