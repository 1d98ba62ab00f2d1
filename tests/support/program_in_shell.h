#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

#include "support/temporary_folder.h"
#include "support/tmux_session.h"

// The built program started from an interactive shell in tmux, as a user starts it. The
// shell's prompt is known, so a test sees when the shell has the terminal again; it
// saves the terminal's settings before the program, and afterwards prints the program's
// exit status and whether the settings are back as they were.
class ProgramInShell {
  public:
    static constexpr std::string_view PROMPT = "shell>";

    // `setup` runs in the shell before the terminal's settings are saved (a `cd`, an
    // `stty`); `redirect` follows the program on its command line (`> file`).
    explicit ProgramInShell(TmuxSession::Options options = {}, const std::string& setup = "",
                            const std::string& redirect = "");

    const TmuxSession& pane() const { return pane_; }

    // Waits until the shell's prompt is the last row shown.
    bool back_at_shell() const;
    // Types "exit=<status>" and the settings check named `name` for the shell to print.
    void report(const std::string& name = "after") const;
    // Prints "<name>=same" when the terminal's settings are those from before the run;
    // the words printed are not those typed (name''=same), so the echo cannot pass for them.
    std::string settings_check(const std::string& name) const;

    // Ctrl-C ends the program by the signal, and the shell gives up the rest of its
    // command line as it does for any command so ended: the report is typed again.
    // False when the shell did not come back.
    bool ctrl_c() const;
    // Sends the signal to the program; false when it never wrote its pid.
    bool signal(int number) const;
    // The program's process id once it is running; 0 when it never wrote it.
    pid_t pid() const;

    // Waits until row `row` shows `text` (its trailing blanks aside) with the cursor after it.
    bool shows(int row, const std::string& text) const;
    // Name given, statements 1 and 2 answered, `typed` typed at statement 3 and shown
    // with the cursor after it; false when that never showed.
    bool to_statement_3(const std::string& typed = "7") const;
    // Waits until rows 1 to 25 are those of `before` with the cursor at `cursor`, below
    // them `blank_rows` blank rows.
    bool shows_screen(const std::string& before, std::pair<int, int> cursor,
                      int blank_rows = 0) const;
    // Writes on the pane's terminal as another program would, and waits until `marker`
    // (some text in `bytes`) shows.
    bool garble(const std::string& bytes, const std::string& marker) const;

    // A tmux format expanded for the pane, e.g. "#{cursor_flag}".
    std::string pane_format(const std::string& format) const;
    // The pane's text and its cursor, for a failure message.
    std::string seen() const;

  private:
    TemporaryFolder dir_;
    TmuxSession pane_;
};

// What is wrong with the terminal once the shell is back after the program, or "" when
// nothing is: the shell printed `status` and the settings check named `check` says the
// settings are as before; the cursor is shown, line wrap on, no scroll region, the main
// screen; the shell's text is in its own colours.
std::string not_handed_back(const ProgramInShell& run, const std::string& status,
                            const std::string& check = "after");

// The place just after `shown` on the first row that shows it (ASCII text).
std::optional<std::pair<int, int>> place_after(const std::string& text, const std::string& shown);
