/*
 * Runs the built program as a forked child and collects what it wrote and how it ended. All files
 * live in one temporary folder made by the constructor and removed by the destructor, so what a
 * run leaves in the working folder is there for the next run on the same object. Standard output
 * goes through a file read after the child is reaped, while standard error is drained through a
 * pipe as it arrives. The read-only /tmp steps are shared by the child of a run and by the probe
 * that tells whether they work here.
 */
#include "support/program_sandbox.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The descriptor opened for writing on the path, or closed for "".
bool open_as(int fd, const std::string& path) {
    // EBADF counts as success: the descriptor was closed already.
    if (path.empty()) return close(fd) == 0 || errno == EBADF;
    const int opened = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    return opened >= 0 && dup2(opened, fd) >= 0;
}

bool write_text(const char* path, const std::string& text) {
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    // The kernel takes an ID map in a single write, so a short write is a failure and is not
    // continued.
    const bool written =
        fd >= 0 && write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) close(fd);
    return written;
}

// A user namespace where this process is who it was, with the right to mount; the
// program it runs loses that right, so folders refuse it as they did.
bool enter_user_namespace() {
    // Both ids are read before unshare, since until the maps are written they read as the overflow
    // id.
    const std::string uid = std::to_string(geteuid());
    const std::string gid = std::to_string(getegid());
    // Without privilege, gid_map is refused until setgroups is denied. For uid 1000 the map reads
    // "1000 1000 1": one id, mapped to itself.
    return unshare(CLONE_NEWUSER) == 0 && write_text("/proc/self/setgroups", "deny") &&
           write_text("/proc/self/uid_map", uid + " " + uid + " 1") &&
           write_text("/proc/self/gid_map", gid + " " + gid + " 1");
}

// In a mount namespace of this process's own: `keep` (the sandbox) stays as it was, a
// mount of its own, and /tmp around it becomes read-only.
bool make_tmp_read_only(const fs::path& keep) {
    if (geteuid() != 0 && !enter_user_namespace()) return false;
    // Private propagation comes first, so the later mounts stay out of the parent namespace.
    // `keep` is bound before /tmp so that the recursive bind carries it along; the remount then
    // changes the flags of the /tmp mount alone, and `keep` stays writable.
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(keep.c_str(), keep.c_str(), nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount("/tmp", "/tmp", nullptr, MS_BIND | MS_REC, nullptr) == 0 &&
           mount(nullptr, "/tmp", nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
}

}  // namespace

bool tmp_can_be_read_only() {
    static const bool can = [] {
        // Tried in a child because unshare would change the calling process for good; the static
        // keeps the answer for later calls.
        const pid_t pid = fork();
        if (pid == 0) _exit(make_tmp_read_only(fs::temp_directory_path()) ? 0 : 1);
        int status = 0;
        return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }();
    return can;
}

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
                                   const RunOptions& options) {
    std::ofstream(dir_ / "input", std::ios::binary) << input;
    const std::string in_path = (dir_ / "input").string();
    const std::string out_path = options.stdout_path.value_or((dir_ / "stdout").string());
    const std::string path = "PATH=" + (dir_ / "empty-path").string();
    std::vector<char*> argv{const_cast<char*>(TALIVORNEXA_BINARY)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // Nothing is inherited from the test's environment: the program gets this PATH and the
    // variables in the options.
    std::vector<char*> envp{const_cast<char*>(path.c_str())};
    for (const std::string& variable : options.environment)
        envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    // With another `stdout_path`, an earlier run's file would otherwise be read back as this run's
    // output.
    std::remove((dir_ / "stdout").c_str());

    int err_pipe[2];
    // The dup2 copies lose close-on-exec, so the program keeps its standard descriptors but not
    // the spare pipe ends.
    if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    int in_pipe[2] = {-1, -1};
    if (options.nonblocking_input_later && pipe2(in_pipe, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    const pid_t pid = fork();
    if (pid == 0) {
        const int in = in_pipe[0] >= 0 ? in_pipe[0] : open(in_path.c_str(), O_RDONLY);
        // The flag belongs to the open pipe end, so it carries over to descriptor 0 through dup2.
        if (in_pipe[0] >= 0) fcntl(in, F_SETFL, O_NONBLOCK);
        for (const int signal : options.ignored_signals)
            ::signal(signal, SIG_IGN);
        const fs::path folder = options.working_folder.value_or(cwd_);
        // Setup failures show as the child's exit status: 126 here, 125 for the mounts, 127 for
        // execve.
        if (in < 0 || dup2(in, 0) < 0 || chdir(folder.c_str()) != 0) _exit(126);
        if (!open_as(1, out_path)) _exit(126);
        if (options.stderr_path ? !open_as(2, *options.stderr_path) : dup2(err_pipe[1], 2) < 0)
            _exit(126);
        if (options.read_only_tmp && !make_tmp_read_only(dir_)) _exit(125);
        if (options.file_size_limit) {
            const rlimit limit{*options.file_size_limit, *options.file_size_limit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
        }
        // A pending alarm survives execve, so a hung program is ended by SIGALRM unless it handles
        // that signal; 0 sets no alarm.
        alarm(options.watchdog_seconds);
        execve(TALIVORNEXA_BINARY, argv.data(), envp.data());
        _exit(127);
    }
    // While the parent held this write end, the read loop below would never see the end of the
    // pipe.
    close(err_pipe[1]);
    std::thread late_input;
    if (in_pipe[0] >= 0) {
        close(in_pipe[0]);
        late_input = std::thread([&input, fd = in_pipe[1]] {
            // A program that has ended without it fails the write, and ends no test.
            sigset_t pipe_signal;
            sigemptyset(&pipe_signal);
            sigaddset(&pipe_signal, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string_view rest = input;
            for (ssize_t n; !rest.empty() && (n = write(fd, rest.data(), rest.size())) > 0;)
                rest.remove_prefix(static_cast<std::size_t>(n));
            close(fd);
        });
    }
    ProgramOutcome outcome;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(err_pipe[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        outcome.err.append(buffer, static_cast<std::size_t>(n));
    }
    close(err_pipe[0]);
    if (late_input.joinable()) late_input.join();
    int wait_status = 0;
    waitpid(pid, &wait_status, 0);
    outcome.exited = WIFEXITED(wait_status);
    // Exit code 3 gives status 3 and signal 0; death by SIGKILL gives status -1 and signal 9.
    outcome.status = outcome.exited ? WEXITSTATUS(wait_status) : -1;
    outcome.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
    outcome.out = read_file(dir_ / "stdout").value_or("");
    return outcome;
}

std::vector<std::filesystem::path> saved_reports(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    // Looks at the folder's own entries, in no set order, and throws when the folder cannot be
    // opened.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().starts_with("talivornexa-report-"))
            found.push_back(entry.path());
    }
    return found;
}
