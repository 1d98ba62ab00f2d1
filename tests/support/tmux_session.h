#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A command run in a terminal of its own: a detached tmux session of a given size on a
// private server, driven with keys and read back from the pane as a person sees it.
class TmuxSession {
  public:
    struct Options {
        int cols = 80;
        int rows = 25;
        // Set for the command, e.g. {"NO_COLOR", "1"}; not TERM, which tmux sets itself.
        std::vector<std::pair<std::string, std::string>> env;
        // Removed from the environment the session starts from.
        std::vector<std::string> unset = {"NO_COLOR", "TMUX"};
    };

    // One cell as the pane shows it; colours are ANSI indexes 0-15, or DEFAULT_COLOR.
    struct Cell {
        char32_t ch = U' ';
        int fg = DEFAULT_COLOR;
        int bg = DEFAULT_COLOR;
    };
    static constexpr int DEFAULT_COLOR = -1;

    // `command` is run by the shell, e.g. "bash --norc --noprofile -i". The pane stays
    // when it ends, so its exit status and last screen can still be read.
    explicit TmuxSession(const std::string& command, Options options);
    explicit TmuxSession(const std::string& command) : TmuxSession(command, Options{}) {}
    // Ends the session and its server (the destructor does it too).
    ~TmuxSession();
    void kill();
    TmuxSession(const TmuxSession&) = delete;
    TmuxSession& operator=(const TmuxSession&) = delete;

    // Typed as they are, character by character.
    void type(std::string_view text) const;
    // Keys by their tmux names: "Enter", "C-c", "C-z", "Escape", "BSpace".
    void press(std::string_view key) const;
    void resize(int cols, int rows) const;
    // From now on every byte the command writes to the terminal is appended to `file`.
    void record_output(const std::string& file) const;

    // The pane's rows, trailing blanks trimmed, joined with line ends.
    std::string text() const;
    // The same with the SGR sequences that colour it (capture-pane -e).
    std::string text_with_colors() const;
    // The pane's rows as cells (what is past a row's trimmed end is not listed).
    std::vector<std::vector<Cell>> cells() const;
    // Every cell of every row, the blanks at a row's end included with their colours.
    std::vector<std::vector<Cell>> all_cells() const;
    // 1-based row and column of the cursor.
    std::pair<int, int> cursor() const;
    bool cursor_visible() const;

    // Polls the pane until `ready` holds or `timeout` passes; says which.
    bool wait_until(const std::function<bool(const std::string& text)>& ready,
                    std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;
    bool wait_for(std::string_view text,
                  std::chrono::milliseconds timeout = std::chrono::seconds(15)) const;

    // The command's exit status once it has ended; a death by signal gives 128 + signal.
    std::optional<int> exit_status() const;
    // The process id of the pane's command (the shell, when one was started).
    int pane_pid() const;
    const std::string& socket() const { return socket_; }

    // Cells from capture-pane -e output; the colours carry from one row to the next.
    static std::vector<std::vector<Cell>> parse_cells(std::string_view captured);

  private:
    std::string tmux(std::vector<std::string> arguments) const;

    std::string socket_;
    std::string socket_path_;
    std::vector<std::string> environment_;
    bool killed_ = false;
};

// Row `number` (from 1) of a captured pane text; empty past its end.
std::string text_row(const std::string& text, int number);
// The last row of a captured pane text that is not blank; empty when all are.
std::string last_row(const std::string& text);
