/*
 * Drives the built program from a real shell inside a tmux pane and checks that the terminal comes
 * back intact. The constructor types one command line that saves the settings, runs the program
 * and reports the outcome; tests then send keys or signals and wait for the pane to show a given
 * state. Once the shell is back, not_handed_back reads the results from the pane's text, its cells
 * and tmux's own flags. Files in the temporary folder dir_ carry the saved settings and the
 * program's pid from the shell to the later checks.
 */
#include "support/program_in_shell.h"

#include <signal.h>
#include <stdio.h>

#include <fstream>

#include "content/statement_table.h"

namespace {

bool at_prompt(const std::string& text) {
    return last_row(text) == ProgramInShell::PROMPT;
}

// Rows `first` to `last` of a captured pane text, each ended with a line end.
std::string rows_of(const std::string& text, int first, int last) {
    std::string rows;
    for (int r = first; r <= last; ++r)
        rows += text_row(text, r) + "\n";
    return rows;
}

// Waits for a line that starts with `prefix`, as the shell prints it.
bool wait_for_line(const TmuxSession& pane, const std::string& prefix) {
    return pane.wait_until(
        [&](const std::string& text) { return text.find("\n" + prefix) != std::string::npos; });
}

// The row the shell prints the status on, "exit=" and digits alone: not a row of the
// typed command line, which may wrap anywhere in it, the length of the paths decides.
bool is_exit_row(const std::vector<TmuxSession::Cell>& row) {
    static const std::u32string start = U"exit=";
    // At least one digit must follow, and each cell is checked: "exit=130" passes, while the typed
    // "exit=$?" fails at the dollar sign.
    if (row.size() <= start.size()) return false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char32_t ch = row[i].ch;
        if (i < start.size() ? ch != start[i] : (ch < U'0' || ch > U'9')) return false;
    }
    return true;
}

}  // namespace

// The inner sh writes its own pid and then becomes the program through exec, so the number in the
// pid file is the program's. `redirect` sits inside the single quotes of sh -c and so must hold
// none itself.
ProgramInShell::ProgramInShell(TmuxSession::Options options, const std::string& setup,
                               const std::string& redirect)
    : pane_("env PS1='" + std::string(PROMPT) + " ' bash --norc --noprofile -i",
            std::move(options)) {
    const std::string d = dir_.path.string();
    if (!back_at_shell()) return;  // every later wait fails and says what the pane shows
    // No core files from the signals that would dump one.
    pane_.type("ulimit -c 0; " + (setup.empty() ? "" : setup + "; ") + "stty -g > " + d +
               "/before; sh -c 'echo $$ > " + d + "/pid; exec " + TALIVORNEXA_BINARY + " " +
               redirect + "'; echo \"exit=$?\"; " + settings_check("after"));
    pane_.press("Enter");
}

bool ProgramInShell::back_at_shell() const {
    return pane_.wait_until(at_prompt);
}

void ProgramInShell::report(const std::string& name) const {
    pane_.type("echo \"exit=$?\"; " + settings_check(name));
    pane_.press("Enter");
}

// The snapshot goes to a file called `name` beside "before" and "pid", so `name` must differ from
// those two, and be a plain word, as the shell gets it unquoted.
std::string ProgramInShell::settings_check(const std::string& name) const {
    const std::string d = dir_.path.string();
    return "stty -g > " + d + "/" + name + "; cmp -s " + d + "/before " + d + "/" + name +
           " && echo " + name + "''=same || echo " + name + "''=changed";
}

bool ProgramInShell::ctrl_c() const {
    pane_.press("C-c");
    if (!back_at_shell()) return false;
    report();
    return true;
}

bool ProgramInShell::signal(int number) const {
    const pid_t program = pid();
    // The test for a positive pid matters: kill with 0 would signal the test's own process group.
    return program > 0 && kill(program, number) == 0;
}

pid_t ProgramInShell::pid() const {
    pid_t pid = 0;
    pane_.wait_until([&](const std::string&) {
        // The file is opened afresh at each look; while it is absent or empty the extraction
        // leaves pid at 0 and the wait goes on.
        std::ifstream(dir_.path / "pid") >> pid;
        return pid > 0;
    });
    return pid;
}

bool ProgramInShell::shows(int row, const std::string& text) const {
    // For a text of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so an empty
    // row is expected. For "Name: " the row must read "Name:" with the cursor in column 7.
    const std::size_t end = text.find_last_not_of(' ') + 1;
    const std::pair<int, int> after{row, static_cast<int>(text.size()) + 1};
    return pane_.wait_until([&](const std::string& now) {
        return text_row(now, row) == text.substr(0, end) && pane_.cursor() == after;
    });
}

bool ProgramInShell::to_statement_3(const std::string& typed) const {
    if (!pane_.wait_for("what is your name?")) return false;
    pane_.type("Ann");
    pane_.press("Enter");
    for (const char* reply : {"5", "3"}) {
        pane_.type(reply);
        pane_.press("Enter");
    }
    pane_.type(typed);
    // Both the echo and the cursor after it, as a redraw must put them back.
    const std::string shown = std::string(statement_entry(3).statement_text) + " " + typed;
    return pane_.wait_until(
        [&](const std::string& text) { return place_after(text, shown) == pane_.cursor(); });
}

bool ProgramInShell::shows_screen(const std::string& before, std::pair<int, int> cursor,
                                  int blank_rows) const {
    return pane_.wait_until([&](const std::string& now) {
        return rows_of(now, 1, 25 + blank_rows) ==
                   rows_of(before, 1, 25) + std::string(blank_rows, '\n') &&
               pane_.cursor() == cursor;
    });
}

bool ProgramInShell::garble(const std::string& bytes, const std::string& marker) const {
    // The temporary stream closes at the end of this statement, so the bytes are out before the
    // wait for the marker begins.
    std::ofstream(pane_format("#{pane_tty}")) << bytes;
    return pane_.wait_for(marker);
}

std::string ProgramInShell::pane_format(const std::string& format) const {
    const std::string command =
        "tmux -L " + pane_.socket() + " -f /dev/null display-message -p '" + format + "'";
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe) != nullptr)
            out += buffer;
        pclose(pipe);
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

std::string ProgramInShell::seen() const {
    const auto [row, col] = pane_.cursor();
    return pane_.text() + "(cursor " + std::to_string(row) + "," + std::to_string(col) + ")";
}

std::string not_handed_back(const ProgramInShell& run, const std::string& status,
                            const std::string& check) {
    const TmuxSession& pane = run.pane();
    // The settings line is printed after the exit= line, so once it shows, the text read next can
    // be searched for both.
    if (!wait_for_line(pane, check + "="))
        return "the shell printed no " + check + "=\n" + run.seen();
    const std::string text = pane.text();
    if (text.find("exit=" + status + "\n") == std::string::npos)
        return "no exit=" + status + "\n" + text;
    if (text.find("\n" + check + "=same") == std::string::npos)
        return "the terminal's settings changed\n" + text;
    // The state a program can leave behind that stty does not show.
    const std::string modes = run.pane_format(
        "#{cursor_flag} #{wrap_flag} #{alternate_on} #{scroll_region_upper} "
        "#{scroll_region_lower}");
    // tmux counts the region's rows from 0, so in a pane 25 rows high the full region runs from 0
    // to 24.
    const int bottom = std::stoi(run.pane_format("#{pane_height}")) - 1;
    const std::string wanted = "1 1 0 0 " + std::to_string(bottom);
    if (modes != wanted)
        return "cursor, wrap, alternate screen, region: " + modes + ", not " + wanted;
    int status_rows = 0;
    for (const auto& row : pane.cells()) {
        if (!is_exit_row(row)) continue;
        ++status_rows;
        for (const TmuxSession::Cell& cell : row) {
            if (cell.fg != TmuxSession::DEFAULT_COLOR || cell.bg != TmuxSession::DEFAULT_COLOR)
                return "the shell's exit= row is coloured\n" + text;
        }
    }
    // With no such row the colour check above would have looked at nothing.
    if (status_rows != 1) return std::to_string(status_rows) + " exit= rows\n" + text;
    return "";
}

std::optional<std::pair<int, int>> place_after(const std::string& text, const std::string& shown) {
    int row = 1;
    for (std::size_t start = 0; start < text.size(); ++row) {
        // The last row may have no line end; min then ends it at the text's size. In "ab\ncd",
        // looking for "cd" gives row 2, column 3.
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t at = text.substr(start, end - start).find(shown);
        if (at != std::string::npos)
            return std::make_pair(row, static_cast<int>(at + shown.size()) + 1);
        start = end + 1;
    }
    return std::nullopt;
}
