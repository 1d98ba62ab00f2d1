/*
 * Helps tests run a Windows program under Wine in a tmux pane and judge the result. One function
 * builds the shell command, another the pane's environment, and the last compares the captured
 * cells with the expected screen, stopping at the first difference.
 */
#include "support/wine_console.h"

#include <algorithm>

#include "console/cp437.h"
#include "support/terminal_check.h"

namespace {

// Single quotes keep the shell from expanding anything; a quote inside closes the string, adds an
// escaped one and reopens it: it's becomes 'it'\''s'.
std::string quoted(const std::string& word) {
    std::string text = "'";
    for (const char c : word)
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

// Only the starting foreground counts as default; the same colour as a background goes through the
// table.
int wine_foreground(int pc) {
    return pc == START_FOREGROUND ? TmuxSession::DEFAULT_COLOR : ANSI_OF_PC[pc];
}
int wine_background(int pc) {
    return pc == START_BACKGROUND ? TmuxSession::DEFAULT_COLOR : ANSI_OF_PC[pc];
}

std::string describe(char32_t ch, int fg, int bg) {
    return "U+" + std::to_string(static_cast<unsigned>(ch)) + " fg " + std::to_string(fg) + " bg " +
           std::to_string(bg);
}

}  // namespace

std::string wine_command(const std::vector<std::string>& argv) {
    std::string command = "wine";
    for (const std::string& word : argv)
        command += " " + quoted(word);
    return command;
}

TmuxSession::Options wine_pane_options(std::string_view settings) {
    TmuxSession::Options options;
    options.unset.insert(options.unset.end(), {"DISPLAY", "WAYLAND_DISPLAY"});
    while (!settings.empty()) {
        const std::string_view line = settings.substr(0, settings.find('\n'));
        // The last line may have no newline: for "A=1" the line's size plus one is 4, but only 3
        // characters remain to remove.
        settings.remove_prefix(std::min(settings.size(), line.size() + 1));
        // Splits at the first '=', so a value may hold more of them; lines without one are
        // skipped.
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos) {
            options.env.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
    }
    return options;
}

std::string wine_pane_differs(const std::vector<std::vector<TmuxSession::Cell>>& pane,
                              const Screen& screen, bool color) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& want = screen.cell(r, c);
            const char32_t ch = cp437::to_unicode(want.ch);
            const int fg = color ? wine_foreground(want.fg) : TmuxSession::DEFAULT_COLOR;
            const int bg = color ? wine_background(want.bg) : TmuxSession::DEFAULT_COLOR;
            // Stays as built where the pane has too few rows or columns, so a short capture is
            // compared without reading past its end.
            TmuxSession::Cell got;
            if (r <= static_cast<int>(pane.size()) && c <= static_cast<int>(pane[r - 1].size()))
                got = pane[r - 1][c - 1];
            if (got.ch == ch && got.bg == bg && (ch == U' ' || got.fg == fg)) continue;
            return "pane " + std::to_string(r) + "," + std::to_string(c) + " shows " +
                   describe(got.ch, got.fg, got.bg) + ", the screen holds " + describe(ch, fg, bg);
        }
    }
    return "";
}
