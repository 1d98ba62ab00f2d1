/*
 * Gives the spool tests temporary folders, and files with a chosen mode, with paths as strings
 * that can be joined by a slash and pasted into shell scripts.
 */
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "support/read_file.h"
#include "support/scoped_env.h"
#include "support/temporary_folder.h"

// The shared temporary folder, with its paths as strings as these tests build them.
class TempDir {
  public:
    TempDir() = default;
    explicit TempDir(const std::filesystem::path& base) : folder_(base) {}

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  private:
    TemporaryFolder folder_;
    // Must stay below folder_, since members are initialised in order and this one reads it.
    std::string path_ = folder_.path.string();
};

inline void write_file(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    // The unnamed stream closes at the semicolon, so the bytes are written before the mode is set.
    // chmod ignores the umask.
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}
