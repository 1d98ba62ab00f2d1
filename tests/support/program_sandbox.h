#pragma once

#include <sys/resource.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/read_file.h"

// How one run of the built program ended.
struct ProgramOutcome {
    bool exited = false;  // false when a signal ended it
    int status = -1;
    int signal = 0;  // the signal that ended it
    std::string out;
    std::string err;
};

// The line the program prints when its input ends before the questionnaire does.
inline const std::string INPUT_ENDED_LINE =
    "talivornexa: the input ended before the questionnaire was finished\n";

// How the program is started, beyond its arguments and input.
struct RunOptions {
    // A program still running after this long is ended by SIGALRM.
    unsigned watchdog_seconds = 20;
    // Standard output opened on this path instead of the sandbox's own file ("" leaves it
    // closed); `out` is then empty.
    std::optional<std::string> stdout_path{};
    // Standard error opened on this path instead of the sandbox's pipe ("" leaves it
    // closed); `err` is then empty.
    std::optional<std::string> stderr_path{};
    // The folder it runs in instead of the sandbox's working folder.
    std::optional<std::filesystem::path> working_folder{};
    // The largest file the program may write (ulimit -f), in bytes.
    std::optional<rlim_t> file_size_limit{};
    // More of the environment ("NAME=value"), on top of PATH.
    std::vector<std::string> environment{};
    // Signals the program is started with ignored, as nohup or a script's background job
    // starts it.
    std::vector<int> ignored_signals{};
    // Standard input a pipe set non-blocking, as a parent may leave it, that the input
    // reaches only once the program has waited for it a while.
    bool nonblocking_input_later = false;
    // /tmp read-only for the program alone, the sandbox's own folders under it as they
    // were: the last folder a copy may be saved in refuses it.
    bool read_only_tmp = false;
};

// Whether runs here can have a read-only /tmp: a mount namespace of their own, which
// takes root or a user namespace.
bool tmp_can_be_read_only();

// Runs the built program in plain mode in a temporary folder of its own: its working
// folder starts empty and PATH names an empty folder, so no printer spooler is found
// and nothing real is printed. Standard error comes through a pipe, so no limit on
// files cuts what the program says there.
class ProgramSandbox {
  public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    ProgramOutcome run(const std::vector<std::string>& args, const std::string& input,
                       const RunOptions& options = {});

    const std::filesystem::path& working_folder() const { return cwd_; }
    // The one folder PATH names: empty unless a test puts a command in it.
    std::filesystem::path command_folder() const { return dir_ / "empty-path"; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path cwd_;
};

// The copies of the report the program saved in `folder`, in no particular order.
std::vector<std::filesystem::path> saved_reports(const std::filesystem::path& folder);
