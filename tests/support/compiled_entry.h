#pragma once

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "support/scoped_env.h"
#include "support/temporary_folder.h"

// Terminfo entries of a test's own, compiled with tic from their source into a folder of
// their own and found through TERMINFO while this lives (by this process and the
// programs it starts).
class CompiledEntry {
  public:
    explicit CompiledEntry(const std::string& source) {
        const std::string file = (folder_.path / "entry.src").string();
        std::ofstream(file) << source;
        const std::string command = "tic -x -o '" + folder_.path.string() + "' '" + file + "'";
        compiled_ = std::system(command.c_str()) == 0;
        terminfo_.emplace("TERMINFO", folder_.path.string());
    }

    bool compiled() const { return compiled_; }
    std::string setting() const { return "TERMINFO=" + folder_.path.string(); }

  private:
    TemporaryFolder folder_;
    bool compiled_ = false;
    std::optional<ScopedEnv> terminfo_;
};
