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
#include <string>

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

// The program run from an interactive shell in tmux. The shell keeps the terminal
// settings from before, the program writes its pid, and afterwards the shell tells
// the exit status and whether the settings are back as they were.
class ShellRun {
  public:
    ShellRun() : dir_(make_dir()), pane_("env PS1='shell> ' bash --norc --noprofile -i") {
        const std::string d = dir_.string();
        pane_.type("stty -g > " + d + "/before; sh -c 'echo $$ > " + d + "/pid; exec " +
                   TALIVORNEXA_BINARY + "'; echo \"exit=$?\"; " + settings_check("after"));
        pane_.press("Enter");
    }
    ~ShellRun() { fs::remove_all(dir_); }

    const TmuxSession& pane() const { return pane_; }

    // Prints "<name>=same" when the terminal's settings are those from before the run.
    std::string settings_check(const std::string& name) const {
        const std::string d = dir_.string();
        return "stty -g > " + d + "/" + name + "; cmp -s " + d + "/before " + d + "/" + name +
               " && echo " + name + "=same || echo " + name + "=changed";
    }

    // Ctrl-C ends the program by the signal, and the shell gives up the rest of its
    // command line as it does for any command so ended: the report is typed again.
    void ctrl_c() const {
        pane_.press("C-c");
        ASSERT_TRUE(pane_.wait_for("shell>")) << pane_.text();
        pane_.type("echo \"exit=$?\"; " + settings_check("after"));
        pane_.press("Enter");
    }

    void signal(int number) const {
        ASSERT_TRUE(pane_.wait_until([&](const std::string&) { return fs::exists(pid_file()); }));
        pid_t pid = 0;
        std::ifstream(pid_file()) >> pid;
        ASSERT_GT(pid, 0);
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
        ASSERT_TRUE(pane_.wait_for(std::string(statement_entry(3).statement_text) + " 7"))
            << pane_.text();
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

// Waits for a line the shell printed that starts with `prefix`: the typed command holds
// the same words, so only the start of a line counts.
bool wait_for_line(const TmuxSession& pane, const std::string& prefix) {
    return pane.wait_until(
        [&](const std::string& text) { return text.find("\n" + prefix) != std::string::npos; });
}

// Back at the shell with the status given, the settings as before, the cursor shown,
// line wrap on, no scroll region, the main screen, and the shell's text in its own
// colours.
void expect_handed_back(const ShellRun& run, const std::string& status) {
    const TmuxSession& pane = run.pane();
    ASSERT_TRUE(wait_for_line(pane, "after=")) << pane.text();
    const std::string text = pane.text();
    EXPECT_NE(text.find("exit=" + status + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nafter=same"), std::string::npos) << text;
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

TEST(FaultSignals, AnEndingSignalHandsTheTerminalBackAsItWasFound) {
    struct Case {
        const char* what;
        int signal;  // 0: Ctrl-C typed
        bool during_title;
        const char* status;
    };
    const Case cases[] = {
        {"SIGTERM at a statement", SIGTERM, false, "143"},
        {"SIGHUP at a statement", SIGHUP, false, "129"},
        {"Ctrl-C at a statement", 0, false, "130"},
        {"SIGTERM while the title flashes", SIGTERM, true, "143"},
        {"SIGHUP while the title flashes", SIGHUP, true, "129"},
    };
    for (const Case& c : cases) {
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

TEST(FaultSignals, CtrlZAtAStatementGivesTheTerminalBackAndFgRedrawsAndGoesOn) {
    ShellRun run;
    run.to_statement_3();
    const TmuxSession& pane = run.pane();
    const std::string before = pane.text();
    const auto cursor = pane.cursor();

    pane.press("C-z");
    ASSERT_TRUE(pane.wait_for("Stopped")) << pane.text();
    pane.type(run.settings_check("stopped"));
    pane.press("Enter");
    ASSERT_TRUE(wait_for_line(pane, "stopped=")) << pane.text();
    EXPECT_NE(pane.text().find("\nstopped=same"), std::string::npos) << pane.text();

    // The shell's lines are still on the terminal: only a full redraw hides them all.
    pane.type("fg");
    pane.press("Enter");
    ASSERT_TRUE(pane.wait_until([&](const std::string& now) {
        return rows_of(now, 1, 25) == rows_of(before, 1, 25);
    })) << pane.text();
    EXPECT_EQ(pane.cursor(), cursor);

    pane.press("Enter");
    EXPECT_TRUE(pane.wait_for(statement_entry(4).statement_text)) << pane.text();
    run.ctrl_c();
    expect_handed_back(run, "130");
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
    ASSERT_TRUE(pane.wait_until([&](const std::string& now) {
        return rows_of(now, 1, 30) == rows_of(before, 1, 25) + std::string(5, '\n');
    })) << pane.text();
    EXPECT_EQ(pane.cursor(), cursor);

    pane.press("Enter");
    ASSERT_TRUE(pane.wait_for(statement_entry(4).statement_text)) << pane.text();
    run.ctrl_c();
    expect_handed_back(run, "130");
}

}  // namespace
