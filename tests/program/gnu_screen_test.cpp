// The program inside GNU screen with screen's own defaults, whose terminal (TERM=screen)
// does not fill erased or scrolled-in cells with the current background: what screen
// then shows on its own terminal is read back through libvterm.

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/posix/spool/path_search.h"
#include "support/pty_program.h"
#include "support/temporary_folder.h"
#include "support/terminal_shot.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr int ROWS = 25;
constexpr int COLS = 80;
// Blue, PC colour 1, as an ANSI index.
constexpr int BLUE = 4;
// Written by the shell in screen's window once the program has ended, passed through
// screen as it is (a DCS string) to screen's own terminal: a window title.
constexpr std::string_view ENDED = "\x1b]2;talivornexa-ended ";

// How many cells screen's terminal shows in another background than blue once the bytes up
// to each offset are in.
std::vector<int> cells_not_blue(const std::string& bytes, const std::vector<std::size_t>& offsets) {
    std::vector<int> counts;
    for (const TerminalShot& shot : libvterm_replay(bytes, ROWS, COLS, offsets)) {
        counts.push_back(
            static_cast<int>(std::count_if(shot.cells.begin(), shot.cells.end(),
                                           [](const auto& cell) { return cell.bg != BLUE; })));
    }
    return counts;
}

TEST(GnuScreen, EveryCellBlueFromTheNamePromptToTheClosingScreen) {
    const std::optional<std::string> found = find_program("screen", environment_search_path());
    ASSERT_TRUE(found) << "GNU screen is not installed (make test installs it)";
    const std::string& screen = *found;
    const TemporaryFolder folder;
    // No screenrc of the system's or the user's: screen's defaults, defbce off among them.
    fs::create_directory(folder.path / "home");
    std::ofstream(folder.path / "home" / ".screenrc").close();
    fs::create_directory(folder.path / "sockets");
    fs::permissions(folder.path / "sockets", fs::perms::owner_all);
    fs::create_directory(folder.path / "no-programs");

    // The program sees TERM=screen, whichever screen.* entry screen would choose itself; the
    // shell reports the program's status, then keeps the window open so that the last
    // screen stays.
    const std::string shell =
        "TERM=screen PATH=\"$1\" \"$0\"; printf '\\033P\\033]2;talivornexa-ended %s\\007\\033\\\\' "
        "$?; read line";
    PtyProgram program({screen, "-U", "-ln", "sh", "-c", shell, TALIVORNEXA_BINARY,
                        (folder.path / "no-programs").string()},
                       {"SYSSCREENRC=/dev/null", "HOME=" + (folder.path / "home").string(),
                        "SCREENDIR=" + (folder.path / "sockets").string(), "TERM=xterm-256color",
                        "PATH=/usr/bin:/bin", "LANG=C.UTF-8"},
                       ROWS, COLS);

    const std::vector<std::string> keys = whole_run_keys(true);
    const std::vector<Screen> screens = model_screens(keys);
    const TypedRun typed = type_at_prompts(program, ROWS, COLS, keys, screens, milliseconds{15000});
    ASSERT_TRUE(typed.failure.empty()) << typed.failure;
    const auto ended = [&] { return program.output().find(ENDED) != std::string::npos; };
    ASSERT_TRUE(program.wait_until(ended, milliseconds{10000})) << "the program did not end";
    const std::size_t end = program.output().find(ENDED);
    EXPECT_EQ(program.output().substr(end + ENDED.size(), 2), "0\x07") << "the exit status";
    program.terminate();
    program.wait_exit(milliseconds{10000});

    std::vector<std::size_t> offsets = typed.checkpoints;
    offsets.push_back(end);
    const std::vector<int> not_blue = cells_not_blue(program.output(), offsets);
    const std::size_t results = typed.checkpoints.size() - 1;
    EXPECT_EQ(not_blue[0], 0) << "at the name prompt";
    EXPECT_EQ(not_blue[1], 0) << "at the first statement";
    EXPECT_EQ(not_blue[results], 0) << "on the results screen";
    EXPECT_EQ(not_blue.back(), 0) << "on the closing screen, the program ended";
    std::ostringstream others;
    for (std::size_t k = 2; k < results; ++k) {
        if (not_blue[k] > 0) others << " " << k << " (" << not_blue[k] << ")";
    }
    EXPECT_EQ(others.str(), "") << "the other prompts (cells not blue) with cells not blue";
}

}  // namespace
