#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "support/read_file.h"

// How one run of the built program ended.
struct ProgramOutcome {
    bool exited = false;  // false when a signal ended it
    int status = -1;
    std::string out;
    std::string err;
};

// The line the program prints when its input ends before the questionnaire does.
inline const std::string INPUT_ENDED_LINE =
    "talivornexa: the input ended before the questionnaire was finished\n";

// Runs the built program in plain mode in a temporary folder of its own: its working
// folder starts empty and PATH names an empty folder, so no printer spooler is found
// and nothing real is printed.
class ProgramSandbox {
  public:
    ProgramSandbox();
    ~ProgramSandbox();
    ProgramSandbox(const ProgramSandbox&) = delete;
    ProgramSandbox& operator=(const ProgramSandbox&) = delete;

    // A program still running after `watchdog_seconds` is ended by SIGALRM. `environment`
    // ("NAME=value") comes on top of PATH.
    ProgramOutcome run(const std::vector<std::string>& args, const std::string& input,
                       unsigned watchdog_seconds = 20,
                       const std::vector<std::string>& environment = {});

    const std::filesystem::path& working_folder() const { return cwd_; }
    // The one folder PATH names: empty unless a test puts a command in it.
    std::filesystem::path command_folder() const { return dir_ / "empty-path"; }

  private:
    std::filesystem::path dir_;
    std::filesystem::path cwd_;
};
