// The whole run drawn for every entry of the terminfo database, one entry for each
// distinct set of what the renderer reads (most entries share theirs with others): the
// run finishes, nothing goes out that the entry does not list, colours go out wherever
// it has `setaf` and `setab`, and where libvterm does with each of the entry's strings
// what the capability means, it shows the program's screen cell for cell at every draw.
// The run is in UTF-8, where the line-drawing set plays no part.

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "console/posix/terminal/capabilities.h"
#include "support/compiled_entry.h"
#include "support/terminal_check.h"
#include "support/terminal_run.h"
#include "support/terminfo_database.h"
#include "support/typed_run.h"
#include "support/vterm_terminal.h"

namespace {

constexpr int ROWS = SCREEN_ROWS;
constexpr int COLS = SCREEN_COLS;
// The sets are shared out among this many tests, which ctest runs side by side.
constexpr int SHARDS = 16;

// The entries that read alike to the renderer, under the first one's name.
struct EntrySet {
    std::vector<std::string> names;
    TerminfoEntry entry;
};

const std::vector<EntrySet>& entry_sets() {
    static const std::vector<EntrySet> sets = [] {
        std::map<std::string, std::size_t> by_key;
        std::vector<EntrySet> found;
        for (TerminfoEntry& entry : terminfo_entries()) {
            std::string key = std::to_string(entry.colors);
            for (const bool flag : entry.flags)
                key += flag ? '1' : '0';
            for (const std::string& string : entry.strings)
                key += '\0' + string;
            const auto [at, fresh] = by_key.emplace(key, found.size());
            if (fresh) found.push_back({{}, entry});
            found[at->second].names.push_back(entry.name);
        }
        return found;
    }();
    return sets;
}

// The entry's string filled in, its delays left out as the program leaves them out.
std::string expansion(const TerminfoEntry& entry, const char* cap, int p1 = 0, int p2 = 0) {
    const std::string& string = entry.string(cap);
    return string.empty() ? "" : without_delays(expanded(string, p1, p2));
}

// A terminal whose rows are each filled with their own letter, the cursor at (10, 10).
struct Probe {
    VtermTerminal terminal{ROWS, COLS};
    Probe() {
        for (int r = 1; r <= ROWS; ++r)
            terminal.feed("\x1b[" + std::to_string(r) + "H" + std::string(COLS, 'A' + r - 1));
        terminal.feed("\x1b[10;10H");
    }
    char32_t at(int row, int col) const { return terminal.cell(row, col).ch; }
    bool cursor(int row, int col) const {
        return terminal.cursor_row() == row && terminal.cursor_col() == col;
    }
    char32_t letter(int row) const { return static_cast<char32_t>('A' + row - 1); }
};

using ProbeCheck = std::function<bool(Probe&, const std::string& bytes)>;

struct Meaning {
    const char* cap;
    int p1;
    int p2;
    ProbeCheck check;
};

bool moved_to(Probe& p, const std::string& bytes, int row, int col) {
    p.terminal.feed(bytes);
    return p.cursor(row, col);
}

bool leaves_cells(Probe& p, const std::string& bytes) {
    p.terminal.feed(bytes);
    return p.cursor(10, 10) && p.at(10, 10) == p.letter(10) && p.at(10, 11) == p.letter(10);
}

// What each capability must do, tried on a fresh probe terminal.
const std::vector<Meaning>& meanings() {
    static const std::vector<Meaning> all = {
        {"cup", 4, 6, [](Probe& p, const std::string& b) { return moved_to(p, b, 5, 7); }},
        {"cup", 24, 79, [](Probe& p, const std::string& b) { return moved_to(p, b, 25, 80); }},
        {"cuu", 3, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 7, 10); }},
        {"cud", 3, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 13, 10); }},
        {"cuf", 3, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 10, 13); }},
        {"cub", 3, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 10, 7); }},
        {"hpa", 6, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 10, 7); }},
        {"cr", 0, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 10, 1); }},
        {"cub1", 0, 0, [](Probe& p, const std::string& b) { return moved_to(p, b, 10, 9); }},
        {"cud1", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.terminal.cursor_row() == 11 && p.at(1, 1) == p.letter(1);
         }},
        {"ech", 3, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(10, 9) != U' ' && p.at(10, 10) == U' ' && p.at(10, 12) == U' ' &&
                    p.at(10, 13) != U' ' && p.cursor(10, 10);
         }},
        {"el", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(10, 9) != U' ' && p.at(10, 10) == U' ' && p.at(10, COLS) == U' ' &&
                    p.at(11, 1) != U' ';
         }},
        {"ed", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(10, 9) != U' ' && p.at(10, 10) == U' ' && p.at(ROWS, 1) == U' ' &&
                    p.at(9, COLS) != U' ';
         }},
        {"clear", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(1, 1) == U' ' && p.at(ROWS, COLS) == U' ' && p.at(10, 10) == U' ';
         }},
        {"csr", 0, 9,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b + "\x1b[10H\n");
             return p.at(1, 1) == p.letter(2) && p.at(10, 1) == U' ' && p.at(11, 1) == p.letter(11);
         }},
        {"ind", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed("\x1b[25H" + b);
             return p.at(1, 1) == p.letter(2) && p.at(ROWS, 1) == U' ';
         }},
        {"ri", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed("\x1b[H" + b);
             return p.at(2, 1) == p.letter(1) && p.at(1, 1) == U' ';
         }},
        {"indn", 3, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(1, 1) == p.letter(4) && p.at(ROWS - 2, 1) == U' ';
         }},
        {"rin", 3, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b);
             return p.at(4, 1) == p.letter(1) && p.at(3, 1) == U' ';
         }},
        {"rmam", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b + "\x1b[1;80Hxy");
             return p.at(1, COLS) == U'y' && p.at(2, 1) == p.letter(2);
         }},
        {"smam", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed("\x1b[?7l" + b + "\x1b[1;80Hxy");
             return p.at(1, COLS) == U'x' && p.at(2, 1) == U'y';
         }},
        // Whether the cursor shows is not held against the screen: these only must not
        // move it or write anything.
        {"civis", 0, 0, leaves_cells},
        {"cnorm", 0, 0, leaves_cells},
        {"sgr0", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed("\x1b[1;31;44m" + b + "x");
             const VtermTerminal::Cell cell = p.terminal.cell(10, 10);
             return cell.fg == VtermTerminal::DEFAULT_COLOR && cell.bg == cell.fg;
         }},
        // Some entries' own pair is white on black, set as such.
        {"op", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed("\x1b[31;44m" + b + "x");
             const VtermTerminal::Cell cell = p.terminal.cell(10, 10);
             return (cell.fg == VtermTerminal::DEFAULT_COLOR && cell.bg == cell.fg) ||
                    (cell.fg == 7 && cell.bg == 0);
         }},
        {"bold", 0, 0,
         [](Probe& p, const std::string& b) {
             p.terminal.feed(b + "\x1b[31mx");
             return p.terminal.cell(10, 10).fg == 9;
         }},
    };
    return all;
}

// The renderer's colours: the ANSI ones, 0-15.
bool colors_understood(const TerminfoEntry& entry, int colors) {
    for (int color = 0; color < colors; ++color) {
        for (const char* cap : {"setaf", "setab"}) {
            Probe p;
            p.terminal.feed(expansion(entry, cap, color) + "x");
            const VtermTerminal::Cell cell = p.terminal.cell(10, 10);
            if ((cap[4] == 'f' ? cell.fg : cell.bg) != color) return false;
        }
    }
    return true;
}

// The capabilities whose strings libvterm does not take as they are meant; none where
// it can judge the entry.
std::string not_understood(const TerminfoEntry& entry, int colors) {
    std::string missed;
    for (const Meaning& meaning : meanings()) {
        // The renderer sends `op` only with colours, and `bold` only with eight.
        const std::string_view cap = meaning.cap;
        if ((cap == "op" && colors < 8) || (cap == "bold" && colors != 8)) continue;
        const std::string bytes = expansion(entry, meaning.cap, meaning.p1, meaning.p2);
        if (bytes.empty()) continue;
        Probe p;
        if (!meaning.check(p, bytes) && missed.find(meaning.cap) == std::string::npos)
            missed += std::string(" ") + meaning.cap;
    }
    if (!colors_understood(entry, colors)) missed += " setaf/setab";
    return missed;
}

// Colours the entry can set: a string that cannot be filled in with a colour sets none.
bool has_colors(const TerminfoEntry& entry) {
    return !expansion(entry, "setaf").empty() && !expansion(entry, "setab").empty();
}

// Every draw of the run, replayed in libvterm behind a terminal device in raw mode,
// against the screen the program drew.
std::string screen_differs(const TerminalRun& run, bool color, bool corner_drawn) {
    VtermTerminal terminal(ROWS, COLS);
    std::size_t fed = 0;
    for (std::size_t k = 0; k < run.frames.size(); ++k) {
        terminal.feed(
            as_received(std::string_view(run.output).substr(fed, run.frame_ends[k] - fed)));
        fed = run.frame_ends[k];
        const std::string wrong = terminal_differs(terminal, run.frames[k], color, corner_drawn);
        if (!wrong.empty()) return "draw " + std::to_string(k) + ": " + wrong;
    }
    return "";
}

struct Judgement {
    bool drawn = false;
    std::string not_understood;
};

Judgement sweep(const EntrySet& set) {
    const TerminfoEntry& entry = set.entry;
    SCOPED_TRACE(set.names.front() + " (and " + std::to_string(set.names.size() - 1) +
                 " more alike)");
    const TerminalCaps caps = terminal_caps(set.names.front().c_str());
    Judgement judgement;
    // Without `cup` the program writes plain lines, and draws nothing.
    if (!caps.addresses_cursor) return judgement;
    judgement.drawn = true;
    TerminalRun run;
    EXPECT_NO_THROW(run = run_on_terminal(joined(typed_replies(whole_run_replies())), caps));
    if (run.frames.empty()) return judgement;
    const SequenceListing listed(entry.strings, ROWS, COLS);
    EXPECT_EQ(listed.unlisted(run.output), "");
    if (has_colors(entry) && entry.colors >= 8) {
        const SequenceListing colors({entry.string("setaf"), entry.string("setab")}, ROWS, COLS);
        EXPECT_TRUE(colors.sends_any(run.output)) << "no colour went out";
    }
    judgement.not_understood = not_understood(entry, caps.colors);
    if (judgement.not_understood.empty()) {
        const bool corner_drawn =
            !caps.wraps_by_default || caps.wrap_waits || caps.switches_autowrap;
        EXPECT_EQ(screen_differs(run, caps.colors >= 8, corner_drawn), "");
    }
    return judgement;
}

class TerminfoSweep : public testing::TestWithParam<int> {};

TEST_P(TerminfoSweep, EverySetOfCapabilitiesDrawsTheWholeRun) {
    const std::vector<EntrySet>& sets = entry_sets();
    for (std::size_t i = static_cast<std::size_t>(GetParam()); i < sets.size(); i += SHARDS) {
        const Judgement judgement = sweep(sets[i]);
        if (judgement.drawn && !judgement.not_understood.empty()) {
            std::string names;
            for (const std::string& name : sets[i].names)
                names += (names.empty() ? "" : " ") + name;
            std::cout << "not judged by libvterm: " << names << ", for" << judgement.not_understood
                      << "\n";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shards, TerminfoSweep, testing::Range(0, SHARDS));

// The figures of the sweep. Without ncurses-term the database holds a few dozen entries,
// and the sweep would pass over most terminals.
TEST(TerminfoDatabase, HoldsTheFullSetOfEntries) {
    const std::vector<EntrySet>& sets = entry_sets();
    std::size_t entries = 0;
    std::size_t drawn = 0;
    std::size_t judged = 0;
    std::size_t judged_entries = 0;
    for (const EntrySet& set : sets) {
        entries += set.names.size();
        const TerminalCaps caps = terminal_caps(set.names.front().c_str());
        if (!caps.addresses_cursor) continue;
        ++drawn;
        if (!not_understood(set.entry, caps.colors).empty()) continue;
        ++judged;
        judged_entries += set.names.size();
    }
    std::cout << entries << " entries, " << sets.size() << " distinct sets, " << drawn
              << " drawn (the others have no cup), " << judged << " judged by libvterm ("
              << judged_entries << " entries)\n";
    EXPECT_GT(entries, 1000u) << "the terminfo database is not whole: install ncurses-term "
                                 "(scripts/deps.sh test does)";
}

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// What the renderer makes of each capability a hostile case spoils.
bool counted(const TerminalCaps& caps, std::string_view cap) {
    if (cap == "cup") return caps.addresses_cursor;
    if (cap == "csr") return caps.sets_scroll_region;
    if (cap == "setaf" || cap == "setab") return caps.colors > 0;
    if (cap == "hpa") return caps.moves_to_column;
    return caps.moves_by_count;
}

// xterm's entry with one string spoilt, as a corrupt or hostile entry in a user's
// TERMINFO may have it. A string that takes a parameter as a string (tiparm would read
// the renderer's number as a pointer) counts as missing, and the run goes on with the
// rest, in plain lines where `cup` goes; deep nesting and the ninth parameter are read as
// they are. Each entry is swept as the database's are.
TEST(TerminfoSweep, AStringThatTakesAStringCountsAsMissingAndTheRestIsDrawn) {
    const struct {
        const char* cap;
        std::string string;  // as terminfo source spells it
        bool counted;
    } cases[] = {
        {"cup", "\\E[%p1%s;%p2%sH", false},
        {"cup", "\\E[%i%p1%l%d;%p2%dH", false},
        {"csr", "\\E[%i%p1%d;%p2%:-3sr", false},
        {"csr", "\\E[%i%p1%d;%p2%%%sr", false},
        {"setaf", "\\E[3%p1%sm", false},
        {"setab", "\\E[4%p1%.1sm", false},
        {"cuf", repeated("%?%p1%t", 40) + "\\E[%p1%dC" + repeated("%;", 40), true},
        {"cuu", repeated("%?", 200) + "\\E[%p1%dA", true},
        {"hpa", "%p9%Pa\\E[%i%p1%dG", true},
    };
    std::string source;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        source += "talivornexa-hostile-" + std::to_string(i) + "|a spoilt xterm,\n\t" +
                  cases[i].cap + "=" + cases[i].string + ", use=xterm-256color,\n";
    }
    const CompiledEntry entries(source);
    ASSERT_TRUE(entries.compiled());
    const TerminalCaps xterm = terminal_caps("xterm-256color");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::string name = "talivornexa-hostile-" + std::to_string(i);
        SCOPED_TRACE(std::string(cases[i].cap) + "=" + cases[i].string);
        const std::optional<TerminfoEntry> entry = terminfo_entry(name);
        ASSERT_TRUE(entry.has_value());
        const TerminalCaps caps = terminal_caps(name.c_str());
        EXPECT_EQ(counted(caps, cases[i].cap), cases[i].counted);
        EXPECT_EQ(caps.spelled, xterm.spelled) << "what is counted goes out as xterm's";
        const Judgement judgement = sweep({{name}, *entry});
        if (judgement.drawn) {
            EXPECT_EQ(judgement.not_understood, "");
        }
    }
}

}  // namespace
