#include "support/program_sandbox.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

ProgramSandbox::ProgramSandbox() {
    std::string pattern = (fs::temp_directory_path() / "talivornexa-run-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    cwd_ = dir_ / "cwd";
    fs::create_directory(cwd_);
    fs::create_directory(dir_ / "empty-path");
}

ProgramSandbox::~ProgramSandbox() {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
}

ProgramOutcome ProgramSandbox::run(const std::vector<std::string>& args, const std::string& input,
                                   unsigned watchdog_seconds,
                                   const std::vector<std::string>& environment) {
    std::ofstream(dir_ / "input", std::ios::binary) << input;
    const std::string in_path = (dir_ / "input").string();
    const std::string out_path = (dir_ / "stdout").string();
    const std::string err_path = (dir_ / "stderr").string();
    const std::string path = "PATH=" + (dir_ / "empty-path").string();
    std::vector<char*> argv{const_cast<char*>(TALIVORNEXA_BINARY)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp{const_cast<char*>(path.c_str())};
    for (const std::string& variable : environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);

    const pid_t pid = fork();
    if (pid == 0) {
        const int in = open(in_path.c_str(), O_RDONLY);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir(cwd_.c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        alarm(watchdog_seconds);
        execve(TALIVORNEXA_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    ProgramOutcome outcome;
    outcome.exited = WIFEXITED(wait_status);
    outcome.status = outcome.exited ? WEXITSTATUS(wait_status) : -1;
    outcome.out = read_file(out_path).value_or("");
    outcome.err = read_file(err_path).value_or("");
    return outcome;
}
