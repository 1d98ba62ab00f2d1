// Signals and resizes reaching the program at a prompt on a real terminal (tmux): an
// ending signal hands the terminal back exactly as it was found; a stop, a continue or a
// resize draws the screen again and the run goes on.

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "content/statement_table.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

std::string rows_of(const std::string& text, int first, int last) {
    std::string rows;
    std::size_t start = 0;
    for (int r = 1; r <= last; ++r) {
        const std::size_t end = text.find('\n', start);
        const std::string row = start == std::string::npos ? "" : text.substr(start, end - start);
        if (r >= first) rows += row + "\n";
        start = end == std::string::npos ? end : end + 1;
    }
    return rows;
}

const std::string PROMPT = "shell>";

// Whether the shell waits for a command: its prompt is the last row shown.
bool at_prompt(const std::string& text) {
    return last_row(text) == PROMPT;
}

// The place just after `shown` on the first row that shows it (ASCII text).
std::optional<std::pair<int, int>> place_after(const std::string& text, const std::string& shown) {
    int row = 1;
    for (std::size_t start = 0; start < text.size(); ++row) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t at = text.substr(start, end - start).find(shown);
        if (at != std::string::npos)
            return std::make_pair(row, static_cast<int>(at + shown.size()) + 1);
        start = end + 1;
    }
    return std::nullopt;
}

// The program run from an interactive shell in tmux. The shell keeps the terminal
// settings from before, the program writes its pid, and afterwards the shell tells
// the exit status and whether the settings are back as they were.
class ShellRun {
  public:
    ShellRun() : dir_(make_dir()), pane_("env PS1='" + PROMPT + " ' bash --norc --noprofile -i") {
        const std::string d = dir_.string();
        if (!pane_.wait_until(at_prompt)) ADD_FAILURE() << "no prompt: " << pane_.text();
        pane_.type("ulimit -c 0; stty -g > " + d + "/before; sh -c 'echo $$ > " + d +
                   "/pid; exec " + TALIVORNEXA_BINARY + "'; echo \"exit=$?\"; " +
                   settings_check("after"));
        pane_.press("Enter");
    }
    ~ShellRun() { fs::remove_all(dir_); }

    const TmuxSession& pane() const { return pane_; }

    // Prints "<name>=same" when the terminal's settings are those from before the run;
    // the words printed are not those typed (name''=same), so the echo cannot pass for them.
    std::string settings_check(const std::string& name) const {
        const std::string d = dir_.string();
        return "stty -g > " + d + "/" + name + "; cmp -s " + d + "/before " + d + "/" + name +
               " && echo " + name + "''=same || echo " + name + "''=changed";
    }

    // Ctrl-C ends the program by the signal, and the shell gives up the rest of its
    // command line as it does for any command so ended: the report is typed again.
    void ctrl_c() const {
        pane_.press("C-c");
        ASSERT_TRUE(pane_.wait_until(at_prompt)) << pane_.text();
        pane_.type("echo \"exit=$?\"; " + settings_check("after"));
        pane_.press("Enter");
    }

    void signal(int number) const {
        pid_t pid = 0;
        ASSERT_TRUE(pane_.wait_until([&](const std::string&) {
            std::ifstream(pid_file()) >> pid;
            return pid > 0;
        })) << "no pid written";
        ASSERT_EQ(kill(pid, number), 0);
    }

    // A tmux format expanded for the pane, e.g. "#{cursor_flag}".
    std::string pane_format(const std::string& format) const {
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

    // The terminal state a program can leave behind that `stty` does not show.
    std::string modes() const {
        return pane_format(
            "#{cursor_flag} #{wrap_flag} #{alternate_on} #{scroll_region_upper} "
            "#{scroll_region_lower}");
    }

    // Name given, statements 1 and 2 answered, "7" typed at statement 3.
    void to_statement_3() const {
        ASSERT_TRUE(pane_.wait_for("what is your name?")) << pane_.text();
        pane_.type("Ann");
        pane_.press("Enter");
        for (const char* reply : {"5", "3"}) {
            pane_.type(reply);
            pane_.press("Enter");
        }
        pane_.type("7");
        // Both the echo and the cursor after it, as a redraw must put them back.
        const std::string shown = std::string(statement_entry(3).statement_text) + " 7";
        ASSERT_TRUE(pane_.wait_until([&](const std::string& text) {
            return place_after(text, shown) == pane_.cursor();
        })) << pane_.text();
    }

    // Waits until rows 1 to 25 are those of `before` with the cursor at `cursor`, below
    // them `blank_rows` blank rows.
    bool wait_for_screen(const std::string& before, std::pair<int, int> cursor,
                         int blank_rows = 0) const {
        return pane_.wait_until([&](const std::string& now) {
            return rows_of(now, 1, 25 + blank_rows) ==
                       rows_of(before, 1, 25) + std::string(blank_rows, '\n') &&
                   pane_.cursor() == cursor;
        });
    }

  private:
    static fs::path make_dir() {
        std::string pattern = (fs::temp_directory_path() / "talivornexa-fault-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) throw fs::filesystem_error("mkdtemp", {});
        return pattern;
    }
    fs::path pid_file() const { return dir_ / "pid"; }

    fs::path dir_;
    TmuxSession pane_;
};

// Waits for a line that starts with `prefix`, as the shell prints it.
bool wait_for_line(const TmuxSession& pane, const std::string& prefix) {
    return pane.wait_until(
        [&](const std::string& text) { return text.find("\n" + prefix) != std::string::npos; });
}

// Back at the shell with the status given, the settings as before (the check named
// `check` says so), the cursor shown, line wrap on, no scroll region, the main screen,
// and the shell's text in its own colours.
void expect_handed_back(const ShellRun& run, const std::string& status,
                        const std::string& check = "after") {
    const TmuxSession& pane = run.pane();
    ASSERT_TRUE(wait_for_line(pane, check + "=")) << pane.text();
    const std::string text = pane.text();
    EXPECT_NE(text.find("exit=" + status + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n" + check + "=same"), std::string::npos) << text;
    const int bottom = std::stoi(run.pane_format("#{pane_height}")) - 1;
    EXPECT_EQ(run.modes(), "1 1 0 0 " + std::to_string(bottom));
    int status_rows = 0;
    for (const auto& row : pane.cells()) {
        if (row.size() < 5 || row[0].ch != U'e' || row[4].ch != U'=') continue;
        ++status_rows;
        for (const TmuxSession::Cell& cell : row) {
            EXPECT_EQ(cell.fg, TmuxSession::DEFAULT_COLOR);
            EXPECT_EQ(cell.bg, TmuxSession::DEFAULT_COLOR);
        }
    }
    EXPECT_EQ(status_rows, 1);
}

struct EndingCase {
    const char* what;
    int signal;  // 0: Ctrl-C typed
    bool during_title;
    std::string status;
};

void expect_each_hands_back(const std::vector<EndingCase>& cases) {
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.what);
        ShellRun run;
        if (c.during_title) {
            ASSERT_TRUE(run.pane().wait_for("CREATED BY")) << run.pane().text();
        } else {
            run.to_statement_3();
        }
        if (c.signal == 0) {
            run.ctrl_c();
        } else {
            run.signal(c.signal);
        }
        expect_handed_back(run, c.status);
    }
}

TEST(FaultSignals, AnEndingSignalHandsTheTerminalBackAsItWasFound) {
    expect_each_hands_back({
        {"SIGTERM at a statement", SIGTERM, false, "143"},
        {"SIGHUP at a statement", SIGHUP, false, "129"},
        {"Ctrl-C at a statement", 0, false, "130"},
        {"SIGTERM while the title flashes", SIGTERM, true, "143"},
        {"SIGHUP while the title flashes", SIGHUP, true, "129"},
    });
}

// Every other signal whose default action ends the process, faults among them.
TEST(FaultSignals, EveryOtherSignalThatEndsTheProcessHandsTheTerminalBackToo) {
    expect_each_hands_back({
        {"SIGUSR1 at a statement", SIGUSR1, false, "138"},
        {"SIGUSR2 while the title flashes", SIGUSR2, true, "140"},
        {"SIGALRM at a statement", SIGALRM, false, "142"},
        {"SIGVTALRM while the title flashes", SIGVTALRM, true, "154"},
        {"SIGPROF at a statement", SIGPROF, false, "155"},
        {"SIGXCPU while the title flashes", SIGXCPU, true, "152"},
        {"SIGSYS at a statement", SIGSYS, false, "159"},
        {"SIGTRAP while the title flashes", SIGTRAP, true, "133"},
        {"SIGPWR at a statement", SIGPWR, false, "158"},
        {"SIGIO while the title flashes", SIGIO, true, "157"},
        {"SIGSTKFLT at a statement", SIGSTKFLT, false, "144"},
        {"a real-time signal while the title flashes", SIGRTMIN, true,
         std::to_string(128 + SIGRTMIN)},
    });
}

TEST(FaultSignals, CtrlZAtAStatementGivesTheTerminalBackAndFgRedrawsAndGoesOn) {
    ShellRun run;
    run.to_statement_3();
    const TmuxSession& pane = run.pane();
    const std::string before = pane.text();
    const auto cursor = pane.cursor();

    pane.press("C-z");
    // The shell runs the rest of its command line at once and then waits at its prompt.
    ASSERT_TRUE(pane.wait_until([](const std::string& text) {
        return text.find("Stopped") != std::string::npos && at_prompt(text);
    })) << pane.text();
    pane.type(run.settings_check("stopped"));
    pane.press("Enter");
    ASSERT_TRUE(wait_for_line(pane, "stopped=")) << pane.text();
    EXPECT_NE(pane.text().find("\nstopped=same"), std::string::npos) << pane.text();

    // The shell's lines are still on the terminal: only a full redraw hides them all.
    pane.type("fg");
    pane.press("Enter");
    ASSERT_TRUE(run.wait_for_screen(before, cursor))
        << pane.text() << testing::PrintToString(pane.cursor());

    pane.press("Enter");
    EXPECT_TRUE(pane.wait_for(statement_entry(4).statement_text)) << pane.text();
    pane.press("C-c");
    // The shell ran the rest of its command line when the program stopped.
    ASSERT_TRUE(pane.wait_until(at_prompt)) << pane.text();
    pane.type("echo \"exit=$?\"; " + run.settings_check("ended"));
    pane.press("Enter");
    expect_handed_back(run, "130", "ended");
}

TEST(FaultSignals, AResizeAtAPromptRedrawsTheScreenAndTheRunGoesOn) {
    ShellRun run;
    run.to_statement_3();
    const TmuxSession& pane = run.pane();
    const std::string before = pane.text();
    const auto cursor = pane.cursor();

    // Something else writes on the terminal; only a full redraw takes it away.
    std::ofstream(run.pane_format("#{pane_tty}")) << "\x1b[20;10Hwritten by another program";
    ASSERT_TRUE(pane.wait_for("written by another program")) << pane.text();
    pane.resize(100, 30);
    ASSERT_TRUE(run.wait_for_screen(before, cursor, 5))
        << pane.text() << testing::PrintToString(pane.cursor());

    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for(statement_entry(4).statement_text)) << pane.text();
    run.ctrl_c();
    expect_handed_back(run, "130");
}

}  // namespace
