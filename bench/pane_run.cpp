#include "pane_run.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "console/console.h"
#include "console/cp437.h"
#include "console/keyboard.h"
#include "run/questionnaire.h"
#include "support/memory_printer.h"
#include "support/read_file.h"
#include "support/script_keyboard.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr milliseconds START_LIMIT{30000};
constexpr milliseconds KEY_LIMIT{10000};

class NoDisplay : public Display {
  public:
    void show(const Screen&) override {}
    void finish(const Screen&) override {}
};

// The screen once `keys` (whole replies, each ended with Enter) are typed, or none when
// they finish the run.
std::optional<Screen> model_after(const std::string& keys) {
    NoDisplay display;
    ScriptKeyboard keyboard(keys);
    Console console(display, keyboard);
    MemoryPrinter printer;
    try {
        run_questionnaire(console, printer);
    } catch (const InputEnded&) {
        Screen screen = console.screen();
        screen.set_observer(nullptr);
        return screen;
    }
    return std::nullopt;
}

// The pane shows the screen's characters, trailing blanks aside, and its cursor.
bool shows(const TmuxSession& pane, const Screen& screen) {
    const std::string text = pane.text();
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        std::string want = cp437::to_utf8(screen.row_text(r));
        want.erase(want.find_last_not_of(' ') + 1);
        if (text_row(text, r) != want) return false;
    }
    return pane.cursor() == std::pair<int, int>{screen.row(), screen.col()};
}

template <typename Ready>
bool poll(Ready ready, milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return true;
}

}  // namespace

PaneRun run_in_pane(const std::string& command, const std::string& script) {
    PaneRun run;
    const TemporaryFolder folder;
    const fs::path dir = folder.path;
    // The command waits until the recording has begun, so that all it sends is counted.
    TmuxSession::Options options;
    options.unset.insert(options.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
    TmuxSession pane("cd '" + dir.string() + "' && while [ ! -e go ]; do sleep 0.05; done; " +
                         command + "; echo $? > status; exec sleep 600",
                     options);
    pane.record_output((dir / "sent").string());
    std::ofstream(dir / "go").close();

    // At each prompt: the screen the model has there, then each character echoed in turn.
    std::string typed;
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        const std::optional<Screen> screen = model_after(typed);
        const auto prompt_shown = [&] { return screen && shows(pane, *screen); };
        if (!poll(prompt_shown, typed.empty() ? START_LIMIT : KEY_LIMIT)) {
            run.failure = "the prompt for '" + line + "' did not come up: " + pane.text();
            return run;
        }
        // The console echoes a key by writing it on the screen, wrapping and scrolling.
        Screen echo = *screen;
        for (std::size_t j = 0; j < line.size(); ++j) {
            pane.type(std::string(1, line[j]));
            echo.put_char(static_cast<unsigned char>(line[j]));
            if (!poll([&] { return shows(pane, echo); }, KEY_LIMIT)) {
                run.failure = "'";
                run.failure += line.substr(0, j + 1);
                run.failure += "' was not echoed: " + pane.text();
                return run;
            }
        }
        pane.press("Enter");
        typed += line + "\r";
    }
    std::optional<std::string> status;
    poll([&] { return (status = read_file(dir / "status")) && !status->empty(); }, KEY_LIMIT);
    if (status != "0\n") run.failure = "the run ended with status " + status.value_or("none");
    pane.kill();
    // The recorder writes on until it has read all the pane was sent.
    std::size_t last = 0;
    int steady = 0;
    poll(
        [&] {
            std::error_code ignored;
            const std::size_t now = fs::file_size(dir / "sent", ignored);
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 20;
        },
        KEY_LIMIT);
    run.bytes = last;
    return run;
}
