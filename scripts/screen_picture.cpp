// Replays the bytes a program sent to an 80x25 terminal through a terminal emulator and
// tells what the screen shows: its text, one cell's colours, or the whole screen as ANSI
// art in code page 437 for ansilove. Built and used by scripts/screenshots.sh.
//
//   screen_picture text RECORDING            the 25 rows, trailing blanks trimmed
//   screen_picture colour RECORDING ROW COL  "fg bg" of one cell as ANSI colour numbers
//   screen_picture ans RECORDING OUT         the screen as ANSI art

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "console/cp437.h"
#include "support/vterm_terminal.h"

namespace {

constexpr int ROWS = 25;
constexpr int COLS = 80;
// What the terminal's own colours look like on a PC: light grey on black.
constexpr int PLAIN_FG = 7;
constexpr int PLAIN_BG = 0;

struct Colours {
    int fg;
    int bg;
    bool operator==(const Colours&) const = default;
};

Colours colours_of(const VtermTerminal::Cell& cell) {
    Colours c{cell.fg == VtermTerminal::DEFAULT_COLOR ? PLAIN_FG : cell.fg,
              cell.bg == VtermTerminal::DEFAULT_COLOR ? PLAIN_BG : cell.bg};
    if (cell.reverse) std::swap(c.fg, c.bg);
    return c;
}

std::string text(const VtermTerminal& terminal) {
    std::string out;
    for (int row = 1; row <= ROWS; ++row) {
        std::string line;
        for (int col = 1; col <= COLS; ++col)
            cp437::append_utf8(line, terminal.cell(row, col).ch);
        line.erase(line.find_last_not_of(' ') + 1);
        out += line + '\n';
    }
    return out;
}

// Every row placed by cursor position, so that no row depends on how a line wraps.
// Bright foregrounds are bold; bright backgrounds are blink, which ansilove -i shows.
std::string ansi_art(const VtermTerminal& terminal) {
    std::string out = "\x1b[0m";
    for (int row = 1; row <= ROWS; ++row) {
        out += "\x1b[" + std::to_string(row) + ";1H";
        Colours last{-1, -1};
        for (int col = 1; col <= COLS; ++col) {
            const VtermTerminal::Cell cell = terminal.cell(row, col);
            const Colours c = colours_of(cell);
            if (!(c == last)) {
                out += "\x1b[0;";
                if (c.fg >= 8) out += "1;";
                if (c.bg >= 8) out += "5;";
                out += std::to_string(30 + c.fg % 8) + ';' + std::to_string(40 + c.bg % 8) + 'm';
                last = c;
            }
            out += static_cast<char>(cp437::from_typed(cell.ch));
        }
    }
    return out;
}

int usage() {
    std::cerr << "usage: screen_picture text|colour|ans RECORDING [ROW COL | OUT]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return usage();
    const std::string mode = argv[1];
    std::ifstream recording(argv[2], std::ios::binary);
    if (!recording) {
        std::cerr << "screen_picture: cannot read " << argv[2] << '\n';
        return 1;
    }
    const std::string bytes{std::istreambuf_iterator<char>(recording), {}};
    VtermTerminal terminal(ROWS, COLS);
    terminal.feed(bytes);

    if (mode == "text" && argc == 3) {
        std::cout << text(terminal);
    } else if (mode == "colour" && argc == 5) {
        const Colours c = colours_of(terminal.cell(std::stoi(argv[3]), std::stoi(argv[4])));
        std::cout << c.fg << ' ' << c.bg << '\n';
    } else if (mode == "ans" && argc == 4) {
        std::ofstream(argv[3], std::ios::binary) << ansi_art(terminal);
    } else {
        return usage();
    }
    return 0;
}
