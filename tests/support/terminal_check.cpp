/*
 * Checks a display's output from two sides: the picture a terminal ends up with and the sequences
 * that drew it. terminal_differs() compares an emulated terminal with the Screen, cell by cell and
 * then by cursor, or by the part a small terminal can show. unlisted_sequence() walks the raw
 * bytes and accepts a sequence either in the ANSI form its capabilities allow or in a form the
 * entry spells itself, which SequenceListing holds as expansions made in advance. Other functions
 * follow the background colour through a stream or prepare bytes for a terminal. The comparisons
 * return a text about the first mismatch, empty when there is none.
 */
#include "support/terminal_check.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string_view>

#include "console/cp437.h"
#include "console/posix/terminal/renderer.h"
#include "support/key_text.h"

namespace {

// The code point is printed in decimal, so a full block (hexadecimal 2588) reads U+9608.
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
    // The PC and ANSI number their colours differently, blue being 1 on the one and 4 on the
    // other, hence the table. Without colour the terminal must show its own default.
    const int fg = color ? ANSI_OF_PC[want.fg] : VtermTerminal::DEFAULT_COLOR;
    const int bg = color ? ANSI_OF_PC[want.bg] : VtermTerminal::DEFAULT_COLOR;
    // A blank shows no foreground, so a difference there is let pass. A reversed cell is always a
    // mismatch, even when its two colours are the expected ones.
    if (got.ch == ch && got.bg == bg && (ch == U' ' || got.fg == fg) && !got.reverse) return "";
    return "terminal " + std::to_string(row) + "," + std::to_string(col) + " shows " +
           describe(got) + ", screen " + std::to_string(screen_row) + "," +
           std::to_string(screen_col) + " holds U+" + std::to_string(static_cast<unsigned>(ch)) +
           " fg " + std::to_string(fg) + " bg " + std::to_string(bg);
}

std::string whole_screen_differs(const VtermTerminal& e, const Screen& screen, bool color,
                                 bool corner_drawn) {
    for (int r = 1; r <= e.rows(); ++r) {
        for (int c = 1; c <= e.cols(); ++c) {
            // This is the terminal's last cell, not the screen's. Writing it can scroll a terminal
            // that wraps by itself, so a caller can say it was left undrawn.
            if (!corner_drawn && r == e.rows() && c == e.cols()) continue;
            if (r <= SCREEN_ROWS && c <= SCREEN_COLS) {
                if (auto wrong = cell_differs(e, screen, color, r, c, r, c); !wrong.empty())
                    return wrong;
                continue;
            }
            // Cells beyond the screen must be blank on the default background; their foreground is
            // not looked at.
            const VtermTerminal::Cell got = e.cell(r, c);
            if (got.ch != U' ' || got.bg != VtermTerminal::DEFAULT_COLOR) {
                return "outside the screen " + std::to_string(r) + "," + std::to_string(c) +
                       " shows " + describe(got);
            }
        }
    }
    // Compared last, so a wrong cell is reported before a wrong cursor.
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
    // The two cursors mark the same place, which gives the screen row shown on the terminal's
    // first row. With the screen's cursor on row 20 and the terminal's on row 8, `top` is 13, and
    // a terminal of 10 rows shows rows 13 to 22.
    const int top = screen.row() - e.cursor_row() + 1;
    const int left = screen.col() - e.cursor_col() + 1;
    // The visible part must lie wholly inside the screen. In a direction where the terminal is
    // large enough, that leaves 1 as the only possible start.
    if (top < 1 || left < 1 || top + rows - 1 > SCREEN_ROWS || left + cols - 1 > SCREEN_COLS) {
        return "cursor at " + std::to_string(e.cursor_row()) + "," +
               std::to_string(e.cursor_col()) + " does not place the screen " +
               std::to_string(screen.row()) + "," + std::to_string(screen.col()) +
               " inside the terminal";
    }
    for (int r = 1; r <= rows; ++r) {
        // The size notice may cover a row only where the screen's own row is blank; on any other
        // row it counts as a mismatch like other wrong text.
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
    // A narrow terminal shows the notice cut off, so only the part that fits is compared: the
    // first 40 characters on 40 columns. Colours are not compared.
    const int width = std::min(static_cast<int>(notice.size()), e.cols());
    for (int c = 1; c <= width; ++c) {
        if (e.cell(row, c).ch != static_cast<char32_t>(notice[c - 1])) return false;
    }
    // With nothing to compare the loop proves nothing, so the answer is no.
    return width > 0;
}

std::string terminal_differs(const VtermTerminal& e, const Screen& screen, bool color,
                             bool corner_drawn) {
    // One direction too small is enough for the partial comparison, which takes no account of
    // `corner_drawn`.
    const bool fits = e.rows() >= SCREEN_ROWS && e.cols() >= SCREEN_COLS;
    return fits ? whole_screen_differs(e, screen, color, corner_drawn)
                : part_differs(e, screen, color);
}

namespace {

// Calls `on_sequence(start, end, parameters, final)` for each CSI sequence in `bytes`,
// until it returns false.
template <typename OnSequence>
void for_each_csi(std::string_view bytes, OnSequence on_sequence) {
    for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
        if (bytes[at] != '\x1b' || bytes[at + 1] != '[') continue;
        std::size_t end = at + 2;
        // Bytes 0x20 to 0x3F are parameters and intermediates; the first one outside that range is
        // the final byte. For ESC [ 0;44m at byte 0, `end` stops at 6, the parameters are "0;44",
        // and the callback gets 7 as the end.
        while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
            ++end;
        // A sequence cut off by the end of the bytes is not handed on.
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
        // An empty code means 0, so ESC [ m resets the background as ESC [ 0 m does.
        const int code = codes[i].empty() ? 0 : std::atoi(codes[i].c_str());
        if (code == 0 || code == 49) background = "49";
        if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) background = codes[i];
        // An indexed or direct color: its own numbers follow, 5;N or 2;R;G;B.
        if (code == 38 || code == 48) {
            // The numbers after the 38 or 48: two for 5;N, four for 2;R;G;B.
            const std::size_t skip = i + 1 < codes.size() && codes[i + 1] == "5" ? 2 : 4;
            if (code == 48) {
                // Kept with all its numbers, "48;5;20" for instance, so that it can be sent again
                // as a complete SGR parameter.
                background = "48";
                for (std::size_t k = 1; k <= skip && i + k < codes.size(); ++k)
                    background += ";" + codes[i + k];
            }
            // Passes over the colour's own numbers; otherwise the 44 in 38;5;44 would be taken for
            // a blue background.
            i += skip;
        }
    }
    return background;
}

}  // namespace

std::vector<std::string> colored_erases(std::string_view bytes, std::string& background) {
    std::vector<std::string> found;
    // `background` is read and updated, so a stream can be checked in pieces, each call going on
    // with the colour the last one left.
    for_each_csi(bytes, [&](std::size_t at, std::size_t, std::string_view parameters, char final) {
        if (final == 'm') background = background_after(parameters, background);
        // These finals erase characters, a line or the display, or scroll up or down. Where a
        // terminal erases in colour, the cells they clear take the current background.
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
                     // Sets the default background for the scroll alone and then restores the
                     // tracked one: with "44" in force, ESC [ 2S becomes ESC [ 49m, ESC [ 2S, ESC
                     // [ 44m.
                     out += bytes.substr(copied, at - copied);
                     out += "\x1b[49m";
                     out += bytes.substr(at, end - at);
                     out += "\x1b[" + background + "m";
                     copied = end;
                     return true;
                 });
    // What follows the last scroll, or the whole input when there was none.
    out += bytes.substr(copied);
    return out;
}

namespace {

// Whether the terminal has `cap` (`has`) in the ANSI form these checks know.
bool ansi(const TerminalCaps& caps, bool has, Capability cap) {
    // An entry with its own spelling for `cap` does not allow the ANSI form here; own_forms()
    // covers that spelling.
    return has && caps.own(cap).empty();
}

bool sgr_code_listed(int code, const TerminalCaps& caps) {
    const bool colors = ansi(caps, caps.colors >= 8, Capability::Foreground) &&
                        ansi(caps, true, Capability::Background);
    if (code == 0) return ansi(caps, caps.resets_attributes, Capability::Reset);
    // Bold is allowed only with eight colours. With sixteen, codes 90 to 97 give the bright
    // foregrounds instead.
    if (code == 1) return ansi(caps, caps.bold && caps.colors == 8, Capability::Bold);
    if ((code >= 30 && code <= 37) || (code >= 40 && code <= 47)) return colors;
    if (code == 39 || code == 49) {
        return caps.colors >= 8 && ansi(caps, caps.default_colors, Capability::DefaultColors);
    }
    if (code >= 90 && code <= 97) return colors && caps.colors >= 16;
    // Everything else is refused, including the bright backgrounds 100 to 107 and the indexed
    // colours 38 and 48.
    return false;
}

bool sgr_listed(std::string_view parameters, const TerminalCaps& caps) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t to = parameters.find(';', from);
        const std::string code(parameters.substr(from, to - from));
        // One code that is not listed refuses the whole sequence: "0;1;37" passes only if all
        // three do.
        if (!sgr_code_listed(code.empty() ? 0 : std::atoi(code.c_str()), caps)) return false;
        if (to == std::string_view::npos) return true;
        from = to + 1;
    }
}

bool csi_listed(std::string_view parameters, char final, const TerminalCaps& caps) {
    // The private modes are matched before the test for digits below, which would refuse their
    // question mark.
    if (parameters == "?7") {
        return (final == 'h' || final == 'l') &&
               ansi(caps, caps.switches_autowrap,
                    final == 'h' ? Capability::AutowrapOn : Capability::AutowrapOff);
    }
    if (parameters == "?25") {
        return (final == 'h' || final == 'l') &&
               ansi(caps, caps.hides_cursor,
                    final == 'h' ? Capability::ShowCursor : Capability::HideCursor);
    }
    if (parameters.find_first_not_of("0123456789;") != std::string_view::npos) return false;
    // The four moves are allowed or refused together: an own spelling for one of them rules out
    // the ANSI form of all four.
    const bool moves = ansi(caps, caps.moves_by_count, Capability::CursorUp) &&
                       ansi(caps, true, Capability::CursorDown) &&
                       ansi(caps, true, Capability::CursorRight) &&
                       ansi(caps, true, Capability::CursorLeft);
    switch (final) {
        case 'H':
            return ansi(caps, caps.addresses_cursor, Capability::CursorPosition);
        case 'A':
        case 'B':
        case 'C':
        case 'D':
            return moves;
        case 'G':
            return ansi(caps, caps.moves_to_column, Capability::Column);
        case 'X':
            return ansi(caps, caps.erases_chars, Capability::EraseChars);
        case 'K':
            // Only the form without parameters is listed: ESC [ K passes and ESC [ 1K does not.
            return parameters.empty() && ansi(caps, caps.erases_line, Capability::EraseLine);
        case 'J':
            // Erasing below and clearing everything are separate capabilities, told apart by the
            // parameter 2.
            return parameters.empty()
                       ? ansi(caps, caps.erases_below, Capability::EraseBelow)
                       : parameters == "2" && ansi(caps, caps.clears_all, Capability::ClearAll);
        case 'S':
            return ansi(caps, caps.scrolls_up_by_count, Capability::ScrollUp);
        case 'T':
            return ansi(caps, caps.scrolls_down_by_count, Capability::ScrollDown);
        case 'r':
            return ansi(caps, caps.sets_scroll_region, Capability::ScrollRegion);
        case 'm':
            return sgr_listed(parameters, caps);
        default:
            return false;
    }
}

bool control_listed(char ch, const TerminalCaps& caps) {
    if (ch == '\r') return ansi(caps, caps.returns, Capability::Return);
    if (ch == '\b') return ansi(caps, caps.backspaces, Capability::Backspace);
    if (ch == '\n') {
        // A line feed moves down and, on the bottom row, scrolls, so either capability is enough
        // to allow it.
        return ansi(caps, caps.line_feeds, Capability::LineFeed) ||
               ansi(caps, caps.scrolls_up_by_line, Capability::Index);
    }
    return false;
}

// What the entry spells in its own forms, on terminals of up to this size.
constexpr int LARGEST_ROWS = 70;
constexpr int LARGEST_COLS = 170;

const SequenceListing& own_forms(const TerminalCaps& caps) {
    // A string with two parameters takes 171 x 171 = 29,241 expansions at these sizes, so each set
    // of strings is expanded once and kept for the life of the program.
    static std::map<std::string, SequenceListing> listings;
    std::vector<std::string> strings;
    std::string key;
    for (const std::string& own : caps.spelled) {
        if (own.empty()) continue;
        strings.push_back(own);
        // The null byte after each string keeps "ab", "c" apart from "a", "bc".
        key += own + '\0';
    }
    auto found = listings.find(key);
    if (found == listings.end()) {
        found = listings.emplace(key, SequenceListing(strings, LARGEST_ROWS, LARGEST_COLS)).first;
    }
    // The reference stays good after later calls, since a map does not move its elements when it
    // grows.
    return found->second;
}

// The length of the control sequence or character at `at`: a CSI sequence to its final
// byte, another escape sequence to the byte after its intermediates; 0 for text.
std::size_t sequence_length(std::string_view bytes, std::size_t at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte != 0x1b) return byte < 0x20 || byte == 0x7f ? 1 : 0;
    std::size_t end = at + 1;
    const bool csi = end < bytes.size() && bytes[end] == '[';
    if (csi) ++end;
    // After ESC [ both parameters and intermediates are passed over, after a plain ESC only
    // intermediates. So ESC M has length 2, ESC ( B has 3 and ESC [ 1;31m has 7.
    const char last = csi ? 0x3F : 0x2F;
    while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= last)
        ++end;
    // A sequence that is cut off gets the length of the bytes that are left.
    return std::min(end + 1, bytes.size()) - at;
}

bool is_sgr(std::string_view sequence) {
    // With a private marker the final 'm' does not set colours or attributes, so such a sequence
    // is compared as a whole.
    return sequence.size() >= 3 && sequence[1] == '[' && sequence.back() == 'm' &&
           std::string_view("?<=>").find(sequence[2]) == std::string_view::npos;
}

// Empty parts are kept, and an empty text gives one empty part: that is how ESC [ m comes to hold
// a single code.
std::vector<std::string> split(std::string_view text, char by) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (std::size_t to; (to = text.find(by, from)) != std::string_view::npos; from = to + 1)
        parts.emplace_back(text.substr(from, to - from));
    parts.emplace_back(text.substr(from));
    return parts;
}

// The codes of an SGR sequence, an indexed or direct colour (38;5;N) as one.
std::vector<std::string> sgr_codes(std::string_view sequence) {
    // Drops the two bytes before the parameters and the final byte after them.
    const std::vector<std::string> codes = split(sequence.substr(2, sequence.size() - 3), ';');
    std::vector<std::string> units;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::string unit = codes[i].empty() ? "0" : codes[i];
        // Joins a colour with its numbers, so "38;5;44;1" gives "38;5;44" and "1", and the 44 is
        // not taken for a background.
        if ((unit == "38" || unit == "48") && i + 1 < codes.size()) {
            const std::size_t more = codes[i + 1] == "5" ? 2 : 4;
            for (std::size_t k = 1; k <= more && i + 1 < codes.size(); ++k)
                unit += ";" + codes[++i];
        }
        units.push_back(unit);
    }
    return units;
}

// A CSI sequence with its parameters' defaults written out, so that ESC [ A and
// ESC [ 1 A are the same; other sequences as they are.
std::string normalized(std::string_view sequence, int rows) {
    if (sequence.size() < 3 || sequence[1] != '[' ||
        std::string_view("?<=>").find(sequence[2]) != std::string_view::npos) {
        return std::string(sequence);
    }
    const char final = sequence.back();
    std::vector<std::string> parameters = split(sequence.substr(2, sequence.size() - 3), ';');
    std::string fill = "1";
    if (final == 'K' || final == 'J') fill = "0";
    // These take two parameters, so a missing one is added empty and then filled in: ESC [ H
    // becomes ESC [ 1;1H, and ESC [ 5H becomes ESC [ 5;1H.
    if (final == 'H' || final == 'f' || final == 'r') parameters.resize(2);
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (!parameters[i].empty()) continue;
        // A scroll region without a bottom ends at the last row: with 24 rows ESC [ r becomes ESC
        // [ 1;24r.
        parameters[i] = final == 'r' && i == 1 ? std::to_string(rows) : fill;
    }
    std::string out = "\x1b[";
    for (std::size_t i = 0; i < parameters.size(); ++i)
        out += (i > 0 ? ";" : "") + parameters[i];
    return out + final;
}

}  // namespace

std::string high_controls(std::string_view bytes) {
    std::string found;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        // These values are control codes on terminals that take 8-bit controls. Bytes are judged
        // singly, so UTF-8 continuation bytes in the range are reported too: the two bytes of É,
        // C3 89, give "137 at 1; ".
        if (byte >= 0x80 && byte < 0xA0) {
            found += std::to_string(byte);
            found += " at " + std::to_string(i) + "; ";
        }
    }
    return found;
}

SequenceListing::SequenceListing(const std::vector<std::string>& strings, int rows, int cols)
    : rows_(rows) {
    // A parameter may stand for a row or a column, so each runs up to the larger of the two.
    const int most = std::max(rows, cols);
    for (const std::string& string : strings) {
        const bool two = string.find("%p2") != std::string::npos;
        const bool one = string.find('%') != std::string::npos;
        // A string without a percent sign has one expansion, so its loops run once.
        for (int p1 = 0; p1 <= (one ? most : 0); ++p1) {
            for (int p2 = 0; p2 <= (two ? most : 0); ++p2)
                add(without_delays(expanded(string, p1, p2)));
        }
    }
}

void SequenceListing::add(std::string_view expansion) {
    if (expansion.empty()) return;
    // The whole expansion is kept beside its parts because it may contain plain text, which
    // sequence_length() does not count as a sequence.
    whole_.emplace(expansion);
    whole_sizes_.insert(expansion.size());
    for (std::size_t at = 0; at < expansion.size(); ++at) {
        const std::size_t length = sequence_length(expansion, at);
        if (length == 0) continue;
        const std::string_view sequence = expansion.substr(at, length);
        if (is_sgr(sequence)) {
            // Codes are listed singly, so they match in any grouping: ESC [ 1m and ESC [ 31m
            // together also list ESC [ 1;31m.
            for (const std::string& code : sgr_codes(sequence))
                sgr_codes_.insert(code);
        } else {
            // Stored in the same normal form, with the same row count, that the lookups use;
            // otherwise equal sequences written differently would not meet.
            sequences_.insert(normalized(sequence, rows_));
        }
        // One less than the length, as the loop's own step adds the last byte.
        at += length - 1;
    }
}

bool SequenceListing::lists(std::string_view sequence) const {
    if (!is_sgr(sequence)) return sequences_.contains(normalized(sequence, rows_));
    const std::vector<std::string> codes = sgr_codes(sequence);
    return std::all_of(codes.begin(), codes.end(),
                       [&](const std::string& code) { return sgr_codes_.contains(code); });
}

std::size_t SequenceListing::whole_at(std::string_view bytes, std::size_t at) const {
    // Longest first, so that a short expansion does not match where it is only the start of a
    // longer one.
    for (auto size = whole_sizes_.rbegin(); size != whole_sizes_.rend(); ++size) {
        if (whole_.contains(std::string(bytes.substr(at, *size)))) return *size;
    }
    return 0;
}

std::string SequenceListing::unlisted(std::string_view bytes) const {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::size_t length = sequence_length(bytes, at);
        if (length == 0) continue;
        // Tried before the single sequence, so that text inside an expansion is passed over along
        // with it.
        if (const std::size_t whole = whole_at(bytes, at); whole > 0) {
            at += whole - 1;
            continue;
        }
        const std::string_view sequence = bytes.substr(at, length);
        if (!lists(sequence)) return printable(sequence) + " at byte " + std::to_string(at);
        at += length - 1;
    }
    return "";
}

bool SequenceListing::sends_any(std::string_view bytes) const {
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        // Looked up before text is skipped, so an expansion that begins with a plain character is
        // found too.
        if (whole_at(bytes, at) > 0) return true;
        const std::size_t length = sequence_length(bytes, at);
        if (length == 0) continue;
        const std::string_view sequence = bytes.substr(at, length);
        if (is_sgr(sequence)) {
            const std::vector<std::string> codes = sgr_codes(sequence);
            // One listed code is enough here, while lists() requires all of them.
            if (std::any_of(codes.begin(), codes.end(),
                            [&](const std::string& code) { return sgr_codes_.contains(code); }))
                return true;
        } else if (sequences_.contains(normalized(sequence, rows_))) {
            return true;
        }
        at += length - 1;
    }
    return false;
}

std::string unlisted_sequence(std::string_view bytes, const TerminalCaps& caps) {
    const SequenceListing& own = own_forms(caps);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const std::size_t length = sequence_length(bytes, at);
        // The entry's own forms come first; what they do not cover must pass the ANSI rules below.
        if (length > 0 && own.lists(bytes.substr(at, length))) {
            at += length - 1;
            continue;
        }
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte == 0x1b && at + 1 < bytes.size() && bytes[at + 1] == '[') {
            std::size_t end = at + 2;
            while (end < bytes.size() && bytes[end] >= 0x20 && bytes[end] <= 0x3F)
                ++end;
            // The bytes must therefore end on a whole sequence: one split between two calls is
            // reported as unfinished.
            if (end >= bytes.size()) return "an unfinished sequence at byte " + std::to_string(at);
            const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
            if (!csi_listed(parameters, bytes[end], caps)) {
                return "ESC [" + std::string(parameters) + bytes[end] + " at byte " +
                       std::to_string(at);
            }
            at = end;
        } else if (byte == 0x1b) {
            // Apart from CSI sequences and the entry's own forms, reverse index (ESC M) is the
            // only escape sequence accepted.
            const bool reverse_index = at + 1 < bytes.size() && bytes[at + 1] == 'M';
            if (!reverse_index ||
                !ansi(caps, caps.scrolls_down_by_line, Capability::ReverseIndex)) {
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
        // Each row is addressed by itself, so the filling does not depend on the terminal wrapping
        // at the right edge.
        bytes += "\x1b[" + std::to_string(r) + ";1H";
        // The text starts over on each row and repeats every nine cells, so columns 1 and 10 both
        // show "o".
        for (int c = 0; c < cols; ++c)
            bytes += TEXT[static_cast<std::size_t>(c) % TEXT.size()];
    }
    return bytes;
}

std::string as_received(std::string_view written) {
    std::string bytes;
    for (const char ch : written) {
        // A terminal line with its usual output processing sends a carriage return before each
        // line feed, even after one already there: "\r\n" arrives as "\r\r\n".
        if (ch == '\n') bytes += '\r';
        bytes += ch;
    }
    return bytes;
}
