// A whole run typed into the built program on a pseudo-terminal, what it sent replayed
// through real terminal engines (xterm.js, libvterm), and each prompt's terminal held
// against the program's in-memory screen at that prompt: every cell's character and
// colours, and the cursor; before that, the title through each of its colours in order.
// Nothing was sent that the TERM's terminfo entry lacks.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/posix/terminal/capabilities.h"
#include "support/compiled_entry.h"
#include "support/terminal_check.h"
#include "support/terminal_shot.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"
#include "support/xterm_replay.h"

namespace {

constexpr int DEFAULT_COLOR = VtermTerminal::DEFAULT_COLOR;
// The PC palette orders its colours blue, green, red; ANSI red, green, blue.
constexpr std::array<int, 8> ANSI_COLOR = {0, 4, 2, 6, 1, 5, 3, 7};
// Wrong cells named in full for a checkpoint; the rest are only counted.
constexpr int CELLS_NAMED = 3;

int ansi_color(int pc_color) {
    return (pc_color & 8) + ANSI_COLOR[static_cast<std::size_t>(pc_color & 7)];
}

// What a terminal of `rows` x `cols` must show for `screen`: the screen's rows top to
// top + rows - 1, top chosen to keep the cursor in sight on a terminal of fewer rows, and
// its first `cols` columns; anything beyond the screen blank in the terminal's own colours,
// as is everything without `color`.
TerminalShot expected_shot(const Screen& screen, int rows, int cols, bool color) {
    TerminalShot shot(rows, cols);
    const int top =
        rows >= SCREEN_ROWS ? 1 : std::clamp(screen.row() - rows + 1, 1, SCREEN_ROWS - rows + 1);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= cols; ++c) {
            const int row = top + r - 1;
            if (row > SCREEN_ROWS || c > SCREEN_COLS) continue;
            const Cell& cell = screen.cell(row, c);
            shot.cell(r, c) = {cp437::to_unicode(cell.ch),
                               color ? ansi_color(cell.fg) : DEFAULT_COLOR,
                               color ? ansi_color(cell.bg) : DEFAULT_COLOR, false};
        }
    }
    shot.cursor_row = screen.row() - top + 1;
    shot.cursor_col = screen.col();
    shot.cursor_hidden = false;
    // At a prompt the blank under the cursor carries the colour of what is typed there.
    if (color && shot.cursor_row <= rows && shot.cursor_col <= cols) {
        shot.cell(shot.cursor_row, shot.cursor_col).fg = ansi_color(screen.fg());
    }
    return shot;
}

std::string color_name(int color) {
    return color == DEFAULT_COLOR ? "default" : std::to_string(color);
}

std::string describe(const TerminalShot::Cell& cell) {
    std::string ch;
    cp437::append_utf8(ch, cell.ch);
    return "'" + ch + "' " + color_name(cell.fg) + " on " + color_name(cell.bg) +
           (cell.reverse ? " reversed" : "");
}

// What differs between the terminal and what it must show, in a line; empty when
// nothing does. A blank's foreground does not show, except under the cursor at a prompt.
std::string differences(const TerminalShot& want, const TerminalShot& got, bool at_prompt) {
    int wrong = 0;
    std::ostringstream named;
    for (int r = 1; r <= want.rows; ++r) {
        for (int c = 1; c <= want.cols; ++c) {
            const TerminalShot::Cell& w = want.cell(r, c);
            const TerminalShot::Cell& g = got.cell(r, c);
            const bool under_cursor = at_prompt && r == want.cursor_row && c == want.cursor_col;
            const bool fg_shows = w.ch != U' ' || under_cursor;
            if (g.ch == w.ch && g.bg == w.bg && g.reverse == w.reverse &&
                (!fg_shows || g.fg == w.fg)) {
                continue;
            }
            if (++wrong <= CELLS_NAMED) {
                named << "; " << r << "," << c << " is " << describe(g) << ", not " << describe(w);
            }
        }
    }
    std::ostringstream line;
    if (wrong > 0) line << wrong << " cells wrong" << named.str();
    if (got.cursor_row != want.cursor_row || got.cursor_col != want.cursor_col) {
        line << "; the cursor at " << got.cursor_row << "," << got.cursor_col << ", not "
             << want.cursor_row << "," << want.cursor_col;
    }
    if (got.cursor_hidden) line << "; the cursor hidden";
    return line.str();
}

// The cells alone: the title is drawn with the cursor hidden wherever it was left.
bool same_cells(const TerminalShot& want, TerminalShot got) {
    got.cursor_row = want.cursor_row;
    got.cursor_col = want.cursor_col;
    got.cursor_hidden = false;
    return differences(want, got, false).empty();
}

// How many of the title's frames the terminal showed in their order.
std::size_t title_frames_in_order(const std::vector<TerminalShot>& shots,
                                  const std::vector<Screen>& frames, int rows, int cols) {
    std::size_t next = 0;
    for (const TerminalShot& shot : shots) {
        if (next < frames.size() && same_cells(expected_shot(frames[next], rows, cols, true), shot))
            ++next;
    }
    return next;
}

enum class Engine { XtermJs, Libvterm };

struct Case {
    Engine engine;
    int rows;
    int cols;
    std::string term = "xterm-256color";
    // The terminal full of another program's text when the run starts.
    bool full_of_text = false;
    // Without, the run has NO_COLOR set.
    bool color = true;
};

// An entry of the test's own: xterm's, but with no way to clear the terminal or erase
// below the cursor, so that every cell must be written.
constexpr const char* NO_CLEAR_TERM = "talivornexa-no-clear";
const std::string NO_CLEAR_SOURCE = std::string(NO_CLEAR_TERM) +
                                    "|xterm with no clear or ed,\n"
                                    "\tclear@, ed@, use=xterm-256color,\n";

void PrintTo(const Case& c, std::ostream* out) {
    *out << (c.engine == Engine::XtermJs ? "xterm.js " : "libvterm ") << c.cols << "x" << c.rows
         << " " << c.term;
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
    std::string term = info.param.term == "xterm-256color" ? "" : "_" + info.param.term;
    // A test's name holds letters, digits and underscores only.
    std::replace_if(
        term.begin(), term.end(), [](char ch) { return std::isalnum(ch) == 0; }, '_');
    return std::string(info.param.engine == Engine::XtermJs ? "xterm_js_" : "libvterm_") +
           std::to_string(info.param.cols) + "x" + std::to_string(info.param.rows) + term +
           (info.param.full_of_text ? "_full_of_text" : "") + (info.param.color ? "" : "_no_color");
}

// Which prompt a checkpoint is at, as the user sees it.
std::string label(const std::vector<std::string>& keys, const std::vector<Screen>& screens,
                  std::size_t k) {
    if (k == keys.size()) return "the end";
    std::string row = cp437::to_utf8(screens[k].row_text(screens[k].row()));
    row.erase(row.find_last_not_of(' ') + 1);
    if (row.size() > 40) row = row.substr(0, 37) + "...";
    return "prompt " + std::to_string(k) + " '" + row + "'";
}

class RealTerminal : public testing::TestWithParam<Case> {};

TEST_P(RealTerminal, ShowsTheProgramsOwnScreenAtEveryPrompt) {
    const Case& c = GetParam();
    const std::vector<std::string> keys = whole_run_keys();
    const std::vector<Screen> screens = model_screens(keys);
    std::optional<CompiledEntry> entry;
    std::vector<std::string> env;
    if (!c.color) env.push_back("NO_COLOR=1");
    if (c.term == NO_CLEAR_TERM) {
        entry.emplace(NO_CLEAR_SOURCE);
        ASSERT_TRUE(entry->compiled());
        env.push_back(entry->setting());
    }
    const WholeRun run = run_whole(c.rows, c.cols, c.term, keys, screens, env);
    ASSERT_TRUE(run.failure.empty()) << run.failure;
    const TerminalCaps caps = terminal_caps(c.term.c_str());
    if (entry) {
        ASSERT_FALSE(caps.clears_all || caps.erases_below) << "the entry was not the one made";
    }
    EXPECT_EQ(unlisted_sequence(run.output, caps), "");

    // What was on the terminal before comes first.
    const std::string before = c.full_of_text ? text_on_every_cell(c.rows, c.cols) : "";
    std::vector<std::size_t> offsets{before.size() + run.title_checkpoint};
    for (std::size_t offset : run.checkpoints)
        offsets.push_back(before.size() + offset);
    const std::string seen = before + run.output;
    // The title is looked at before each escape sequence up to the name prompt; a smaller
    // terminal's size notice stands over its blank rows, so only where the screen fits.
    const bool title_checked = c.color && c.rows >= SCREEN_ROWS;
    std::vector<std::size_t> looks = offsets;
    for (std::size_t at = seen.find('\x1b', before.size()); title_checked && at < offsets[1];
         at = seen.find('\x1b', at + 1)) {
        looks.push_back(at);
    }
    std::sort(looks.begin(), looks.end());
    // One replay for every look, each engine's run of the bytes made once.
    const std::vector<TerminalShot> seen_shots = c.engine == Engine::XtermJs
                                                     ? xterm_replay(seen, c.rows, c.cols, looks)
                                                     : libvterm_replay(seen, c.rows, c.cols, looks);
    ASSERT_EQ(seen_shots.size(), looks.size());
    const auto shot_at = [&](std::size_t offset) {
        return seen_shots[static_cast<std::size_t>(
            std::lower_bound(looks.begin(), looks.end(), offset) - looks.begin())];
    };
    std::vector<TerminalShot> shots;
    for (std::size_t offset : offsets)
        shots.push_back(shot_at(offset));
    ASSERT_EQ(shots.size(), screens.size() + 1);
    EXPECT_TRUE(shots.front().cursor_hidden) << "the cursor shows on the title";

    if (title_checked) {
        const std::vector<Screen> frames = model_title_frames();
        EXPECT_EQ(title_frames_in_order(seen_shots, frames, c.rows, c.cols), frames.size())
            << "the title did not flash through its colours in order";
    }

    std::ostringstream report;
    int checkpoints_wrong = 0;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        const bool at_prompt = k < keys.size();
        const std::string wrong = differences(expected_shot(screens[k], c.rows, c.cols, c.color),
                                              shots[k + 1], at_prompt);
        if (wrong.empty()) continue;
        ++checkpoints_wrong;
        report << "\n  " << label(keys, screens, k) << ": " << wrong;
    }
    EXPECT_EQ(checkpoints_wrong, 0) << "of " << screens.size() << " checkpoints:" << report.str();
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, RealTerminal,
    testing::Values(Case{Engine::XtermJs, 25, 80}, Case{Engine::XtermJs, 24, 80},
                    Case{Engine::XtermJs, 30, 100}, Case{Engine::Libvterm, 25, 80},
                    Case{Engine::Libvterm, 24, 80}, Case{Engine::Libvterm, 30, 100},
                    Case{Engine::Libvterm, 25, 80, "linux"},
                    Case{Engine::Libvterm, 50, 80, "linux"},
                    Case{Engine::Libvterm, 25, 80, "rxvt-unicode-256color"},
                    Case{Engine::Libvterm, 25, 80, "xterm-256color", true},
                    Case{Engine::Libvterm, 25, 80, NO_CLEAR_TERM, true},
                    Case{Engine::Libvterm, 30, 100, NO_CLEAR_TERM, true},
                    Case{Engine::Libvterm, 25, 80, NO_CLEAR_TERM, true, false}),
    case_name);

}  // namespace
