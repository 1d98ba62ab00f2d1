/*
 * Hands the bytes to a node script through a temporary file and parses its output into one shot
 * per offset, in the order given.
 */
#include "support/xterm_replay.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/node_script.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

std::vector<TerminalShot> xterm_replay(const std::string& bytes, int rows, int cols,
                                       const std::vector<std::size_t>& offsets) {
    const TemporaryFolder folder;
    const fs::path input = folder.path / "bytes";
    // The unnamed stream closes at the end of this statement, so the file is complete before node
    // reads it.
    std::ofstream(input, std::ios::binary) << bytes;
    // The script takes columns before rows, the reverse of this function's parameters.
    std::vector<std::string> args{"node", TALIVORNEXA_XTERM_REPLAY, input.string(),
                                  std::to_string(cols), std::to_string(rows)};
    for (std::size_t offset : offsets)
        args.push_back(std::to_string(offset));
    std::istringstream out(run_node(args, folder.path / "errors"));
    std::vector<TerminalShot> shots;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        shots.push_back(read_shot(out, rows, cols, "checkpoint"));
    return shots;
}
