/*
 * Runs a node script as a child process and turns its printed text into terminal pictures that
 * tests can compare. run_node collects the script's whole standard output; read_shot then takes
 * one labelled picture at a time from a stream of such text, so successive calls must follow the
 * order in which the script printed them.
 */
#include "support/node_script.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/read_file.h"

namespace {

void expect_word(std::istream& in, const std::string& word) {
    std::string got;
    if (!(in >> got) || got != word) {
        throw std::runtime_error("node script: '" + word + "' expected, '" + got + "' read");
    }
}

}  // namespace

std::string run_node(const std::vector<std::string>& args, const std::filesystem::path& errors) {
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
    // The parent must give up its write end, or the read loop would not see the end of the output
    // when the child exits.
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
    // Waiting comes after reading to the end: a child with more output than the pipe holds would
    // block, and a wait before reading would not return.
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        throw std::runtime_error("node " + args[1] + " failed (status " + std::to_string(code) +
                                 (code == 127 ? ": is node installed?" : "") +
                                 "): " + read_file(errors).value_or(""));
    }
    return text;
}

TerminalShot read_shot(std::istream& in, int rows, int cols, const std::string& label) {
    TerminalShot shot(rows, cols);
    std::size_t number = 0;
    expect_word(in, label);
    in >> number;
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
    // A failed extraction leaves the stream failed, so this one check also catches a number
    // missing in the last row, which no later expect_word would notice.
    if (!in) throw std::runtime_error("node script: its output ended early");
    return shot;
}
