#include "support/terminal_check.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "console/cp437.h"
#include "console/terminal/renderer.h"

namespace {

std::string describe(const VtermTerminal::Cell& cell) {
    return "U+" + std::to_string(static_cast<unsigned>(cell.ch)) + " fg " +
           std::to_string(cell.fg) + " bg " + std::to_string(cell.bg);
}

// The terminal cell at (row, col) shows screen cell (screen_row, screen_col) as a user
// sees it: the same character and background, the same foreground unless it is a blank.
std::string cell_differs(const VtermTerminal& e, const Screen& screen, bool color, int row, int col,
                         int screen_row, int screen_col) {
    const Cell& want = screen.cell(screen_row, screen_col);
    const VtermTerminal::Cell got = e.cell(row, col);
    const char32_t ch = cp437::to_unicode(want.ch);
    const int fg = color ? ANSI_OF_PC[want.fg] : VtermTerminal::DEFAULT_COLOR;
    const int bg = color ? ANSI_OF_PC[want.bg] : VtermTerminal::DEFAULT_COLOR;
    if (got.ch == ch && got.bg == bg && (ch == U' ' || got.fg == fg) && !got.reverse) return "";
    return "terminal " + std::to_string(row) + "," + std::to_string(col) + " shows " +
           describe(got) + ", screen " + std::to_string(screen_row) + "," +
           std::to_string(screen_col) + " holds U+" + std::to_string(static_cast<unsigned>(ch)) +
           " fg " + std::to_string(fg) + " bg " + std::to_string(bg);
}

std::string whole_screen_differs(const VtermTerminal& e, const Screen& screen, bool color) {
    for (int r = 1; r <= e.rows(); ++r) {
        for (int c = 1; c <= e.cols(); ++c) {
            if (r <= SCREEN_ROWS && c <= SCREEN_COLS) {
                if (auto wrong = cell_differs(e, screen, color, r, c, r, c); !wrong.empty())
                    return wrong;
                continue;
            }
            const VtermTerminal::Cell got = e.cell(r, c);
            if (got.ch != U' ' || got.bg != VtermTerminal::DEFAULT_COLOR) {
                return "outside the screen " + std::to_string(r) + "," + std::to_string(c) +
                       " shows " + describe(got);
            }
        }
    }
    if (e.cursor_row() != screen.row() || e.cursor_col() != screen.col()) {
        return "cursor at " + std::to_string(e.cursor_row()) + "," +
               std::to_string(e.cursor_col()) + ", screen cursor at " +
               std::to_string(screen.row()) + "," + std::to_string(screen.col());
    }
    return "";
}

std::string part_differs(const VtermTerminal& e, const Screen& screen, bool color) {
    const int rows = std::min(SCREEN_ROWS, e.rows());
    const int cols = std::min(SCREEN_COLS, e.cols());
    const int top = screen.row() - e.cursor_row() + 1;
    const int left = screen.col() - e.cursor_col() + 1;
    if (top < 1 || left < 1 || top + rows - 1 > SCREEN_ROWS || left + cols - 1 > SCREEN_COLS) {
        return "cursor at " + std::to_string(e.cursor_row()) + "," +
               std::to_string(e.cursor_col()) + " does not place the screen " +
               std::to_string(screen.row()) + "," + std::to_string(screen.col()) +
               " inside the terminal";
    }
    for (int r = 1; r <= rows; ++r) {
        if (screen.row_blank(top + r - 1) && shows_size_notice(e, r)) continue;
        for (int c = 1; c <= cols; ++c) {
            const std::string wrong =
                cell_differs(e, screen, color, r, c, top + r - 1, left + c - 1);
            if (!wrong.empty()) return wrong;
        }
    }
    return "";
}

}  // namespace

bool shows_size_notice(const VtermTerminal& e, int row) {
    const std::string notice = TerminalRenderer::size_notice();
    const int width = std::min(static_cast<int>(notice.size()), e.cols());
    for (int c = 1; c <= width; ++c) {
        if (e.cell(row, c).ch != static_cast<char32_t>(notice[c - 1])) return false;
    }
    return width > 0;
}

std::string terminal_differs(const VtermTerminal& e, const Screen& screen, bool color) {
    const bool fits = e.rows() >= SCREEN_ROWS && e.cols() >= SCREEN_COLS;
    return fits ? whole_screen_differs(e, screen, color) : part_differs(e, screen, color);
}

namespace {

// Calls `on_sequence(start, end, parameters, final)` for each CSI sequence in `bytes`,
// until it returns false.
template <typename OnSequence>
void for_each_csi(std::string_view bytes, OnSequence on_sequence) {
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
        if (bytes[at] != '\x1b' || bytes[at + 1] != '[') continue;
        std::size_t end = at + 2;
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
            ++end;
        if (end >= bytes.size()) return;
        if (!on_sequence(at, end + 1, bytes.substr(at + 2, end - at - 2), bytes[end])) return;
        at = end;
    }
}

// The SGR background after `parameters`, from `background` before them: "49" for the
// terminal's own, else the code that set it.
std::string background_after(std::string_view parameters, std::string background) {
    std::vector<std::string> codes;
    std::size_t from = 0;
    for (std::size_t to; (to = parameters.find(';', from)) != std::string_view::npos; from = to + 1)
        codes.emplace_back(parameters.substr(from, to - from));
    codes.emplace_back(parameters.substr(from));
    for (std::size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i].empty() ? 0 : std::atoi(codes[i].c_str());
        if (code == 0 || code == 49) background = "49";
        if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) background = codes[i];
        // An indexed or direct color: its own numbers follow, 5;N or 2;R;G;B.
        if (code == 38 || code == 48) {
            const std::size_t skip = i + 1 < codes.size() && codes[i + 1] == "5" ? 2 : 4;
            if (code == 48) {
                background = "48";
                for (std::size_t k = 1; k <= skip && i + k < codes.size(); ++k)
                    background += ";" + codes[i + k];
            }
            i += skip;
        }
    }
    return background;
}

}  // namespace

std::vector<std::string> colored_erases(std::string_view bytes, std::string& background) {
    std::vector<std::string> found;
    for_each_csi(bytes, [&](std::size_t at, std::size_t, std::string_view parameters, char final) {
        if (final == 'm') background = background_after(parameters, background);
        if (background != "49" && std::string_view("XKJST").find(final) != std::string_view::npos) {
            found.push_back("ESC [" + std::string(parameters) + final + " at byte " +
                            std::to_string(at));
        }
        return true;
    });
    return found;
}

std::string with_scrolls_in_default_color(std::string_view bytes, std::string& background) {
    std::string out;
    std::size_t copied = 0;
    for_each_csi(bytes,
                 [&](std::size_t at, std::size_t end, std::string_view parameters, char final) {
                     if (final == 'm') background = background_after(parameters, background);
                     if (final != 'S' && final != 'T') return true;
                     out += bytes.substr(copied, at - copied);
                     out += "\x1b[49m";
                     out += bytes.substr(at, end - at);
                     out += "\x1b[" + background + "m";
                     copied = end;
                     return true;
                 });
    out += bytes.substr(copied);
    return out;
}

namespace {

bool sgr_code_listed(int code, const TerminalCaps& caps) {
    if (code == 0) return caps.resets_attributes;
    if (code == 1) return caps.bold && caps.colors == 8;
    if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) return caps.colors >= 8;
    if (code == 39 || code == 49) return caps.colors >= 8 && caps.default_colors;
    if (code >= 90 && code <= 97) return caps.colors >= 16;
    return false;
}

bool sgr_listed(std::string_view parameters, const TerminalCaps& caps) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = parameters.find(';', from);
        const std::string code(parameters.substr(from, to - from));
        if (!sgr_code_listed(code.empty() ? 0 : std::atoi(code.c_str()), caps)) return false;
        if (to == std::string_view::npos) return true;
        from = to + 1;
    }
}

bool csi_listed(std::string_view parameters, char final, const TerminalCaps& caps) {
    if (parameters == "?7") return (final == 'h' || final == 'l') && caps.switches_autowrap;
    if (parameters == "?25") return (final == 'h' || final == 'l') && caps.hides_cursor;
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return false;
    switch (final) {
        case 'H':
            return caps.addresses_cursor;
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            return caps.moves_by_count;
        case 'G':
            return caps.moves_to_column;
        case 'X':
            return caps.erases_chars;
        case 'K':
            return parameters.empty() && caps.erases_line;
        case 'J':
            return parameters.empty() ? caps.erases_below : parameters == "2" && caps.clears_all;
        case 'S':
            return caps.scrolls_up_by_count;
        case 'T':
            return caps.scrolls_down_by_count;
        case 'r':
            return caps.sets_scroll_region;
        case 'm':
            return sgr_listed(parameters, caps);
        default:
            return false;
    }
}

bool control_listed(char ch, const TerminalCaps& caps) {
    if (ch == '\r') return caps.returns;
    if (ch == '\b') return caps.backspaces;
    if (ch == '\n') return caps.line_feeds || caps.scrolls_up_by_line;
    return false;
}

}  // namespace

std::string high_controls(std::string_view bytes) {
    std::string found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80 && byte < 0xA0) {
            found += std::to_string(byte);
            found += " at " + std::to_string(i) + "; ";
        }
    }
    return found;
}

std::string unlisted_sequence(std::string_view bytes, const TerminalCaps& caps) {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
                ++end;
            if (end >= bytes.size()) return "an unfinished sequence at byte " + std::to_string(at);
            const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
            if (!csi_listed(parameters, bytes[end], caps)) {
                return "ESC [" + std::string(parameters) + bytes[end] + " at byte " +
                       std::to_string(at);
            }
            at = end;
        } else if (byte == 0x1b) {
            const bool reverse_index = at + 1 < bytes.size() && bytes[at + 1] == 'M';
            if (!reverse_index || !caps.scrolls_down_by_line) {
                return "ESC " + std::string(bytes.substr(at + 1, 1)) + " at byte " +
                       std::to_string(at);
            }
            ++at;
        } else if (byte < 0x20 && !control_listed(bytes[at], caps)) {
            return "control " + std::to_string(byte) + " at byte " + std::to_string(at);
        }
    }
    return "";
}

std::string text_on_every_cell(int rows, int cols) {
    static const std::string_view TEXT = "old text ";
    std::string bytes;
    for (int r = 1; r <= rows; ++r) {
        bytes += "\x1b[" + std::to_string(r) + ";1H";
        for (int c = 0; c < cols; ++c)
            bytes += TEXT[static_cast<std::size_t>(c) % TEXT.size()];
    }
    return bytes;
}
