/*
 * Draws a sequence of screens through ncurses into a temporary file and measures what was written.
 * For each frame it passes on the scrolls, paints every cell and refreshes, and the file's size
 * after the refresh marks where that frame's bytes end. Once curses has ended, the file is read
 * back and cut at those marks, and received_size counts each piece and the whole.
 */
#include "ncurses_replay.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include <curses.h>
#include <sys/stat.h>

#include "console/cp437.h"
#include "console/posix/terminal/control.h"
#include "support/terminal_run.h"

namespace {

// PC palette order is blue, green, red; curses (ANSI) is red, green, blue.
constexpr short ANSI_COLOR[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Colour 12 gives ANSI_COLOR[4] + 8 = 9: the bright half keeps its offset of 8.
short curses_color(int pc) {
    return static_cast<short>(ANSI_COLOR[pc & 7] + (pc >= 8 ? 8 : 0));
}

// Must match the numbering given to init_pair below: fg 7 on bg 1 is pair 1 + 56 + 1 = 58. Pair 0
// is left out, as curses keeps it for the default colours.
short pair_of(const Cell& cell) {
    return static_cast<short>(1 + cell.fg * 8 + (cell.bg & 7));
}

// Flushes first, since fstat does not see bytes still in the stdio buffer. The size is cumulative.
std::size_t written(FILE* out) {
    std::fflush(out);
    struct stat status {};
    fstat(fileno(out), &status);
    return static_cast<std::size_t>(status.st_size);
}

std::string contents(FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        text.append(buffer, n);
    return text;
}

void paint(const Screen& screen) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        cchar_t row[SCREEN_COLS + 1];
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& cell = screen.cell(r, c);
            const wchar_t text[2] = {static_cast<wchar_t>(cp437::to_unicode(cell.ch)), L'\0'};
            setcchar(&row[c - 1], text, A_NORMAL, pair_of(cell), nullptr);
        }
        // Writes the row without moving the cursor, so the last cell cannot scroll.
        mvadd_wchnstr(r - 1, 0, row, SCREEN_COLS);
    }
    move(screen.row() - 1, screen.col() - 1);
}

}  // namespace

NcursesReplay replay_with_ncurses(const std::vector<Screen>& frames, const char* term) {
    std::setlocale(LC_ALL, "C.UTF-8");
    // Set before newterm, which takes the window size from them; a temporary file has none to ask
    // for.
    setenv("LINES", "25", 1);
    setenv("COLUMNS", "80", 1);
    FILE* out = std::tmpfile();
    FILE* in = std::fopen("/dev/null", "r");
    if (out == nullptr || in == nullptr) throw std::runtime_error("cannot open the replay files");
    SCREEN* terminal = newterm(term, out, in);
    if (terminal == nullptr) throw std::runtime_error("ncurses does not know this terminal");
    set_term(terminal);
    start_color();
    // The terminal's own colours outside the screen's cells, as the program leaves them.
    use_default_colors();
    for (int fg = 0; fg < 16; ++fg) {
        for (int bg = 0; bg < 8; ++bg) {
            init_pair(static_cast<short>(1 + fg * 8 + bg), curses_color(fg), curses_color(bg));
        }
    }
    idlok(stdscr, TRUE);

    std::vector<std::size_t> ends;
    std::uint64_t scrolls = frames.empty() ? 0 : frames.front().scroll_count();
    for (const Screen& frame : frames) {
        const std::uint64_t lines = frame.scroll_count() - scrolls;
        scrolls = frame.scroll_count();
        // wscrl needs scrollok on. After 25 lines or more no old row is left to move, so painting
        // alone covers it.
        if (lines > 0 && lines < SCREEN_ROWS) {
            scrollok(stdscr, TRUE);
            wscrl(stdscr, static_cast<int>(lines));
            scrollok(stdscr, FALSE);
        }
        paint(frame);
        refresh();
        ends.push_back(written(out));
    }
    endwin();
    // Read after endwin, so the total also holds its closing bytes, which belong to no frame.
    const std::string sent = contents(out);
    delscreen(terminal);
    std::fclose(out);
    std::fclose(in);

    // Counted as a terminal receives them, the same way as the program's own output.
    NcursesReplay replay;
    std::size_t start = 0;
    for (std::size_t end : ends) {
        replay.frame_bytes.push_back(received_size(sent.substr(start, end - start)));
        start = end;
    }
    replay.total_bytes = received_size(sent);
    return replay;
}
