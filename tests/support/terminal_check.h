#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/posix/terminal/capabilities.h"
#include "console/screen.h"
#include "support/vterm_terminal.h"

// The ANSI colour a terminal must show for each PC palette colour: PC orders blue,
// green, red where ANSI orders red, green, blue.
constexpr std::array<int, 16> ANSI_OF_PC = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// What a terminal must show of the screen: on a terminal of the screen's size or larger,
// the whole screen in its top-left corner, nothing outside it, and the cursor where the
// screen's is; on a smaller one, the part that holds the cursor on every row, where a
// blank row may carry the size notice. Each returns what is wrong, or "" if nothing.
// Without `corner_drawn` the terminal's bottom-right cell is left out: one that scrolls
// at a character there (`am` without `xenl`, nor a way to turn autowrap off) cannot
// have it drawn.
std::string terminal_differs(const VtermTerminal& terminal, const Screen& screen, bool color,
                             bool corner_drawn = true);

// On a terminal whose erases do not fill in the current color, no erase (ECH, EL, ED)
// and no scroll (SU, SD) may be sent while the background is a color: each would leave
// blanks in the terminal's own. Every one in `bytes`, with its offset. `background` is
// the SGR background in force ("49" for the terminal's own), carried from one call to
// the next when bytes come in pieces.
std::vector<std::string> colored_erases(std::string_view bytes, std::string& background);

// The bytes as a terminal sees them that fills the rows a scroll brings in with its own
// background whatever the current one is (some do, bce or not): each SU and SD is sent
// with the background reset, then set back. `background` is as above.
std::string with_scrolls_in_default_color(std::string_view bytes, std::string& background);

// What a terminal receives for `written` from a terminal device that sends each line feed
// as CR LF (ONLCR, as raw mode leaves it): the bytes that wire_count counts.
std::string as_received(std::string_view written);

// The first control sequence or control character in `bytes` that a terminal with these
// capabilities does not list, with its offset; "" if there is none.
std::string unlisted_sequence(std::string_view bytes, const TerminalCaps& caps);

// The control sequences that some terminfo strings list on a terminal of `rows` x `cols`:
// each string with every parameter it can take there, cut into its sequences, each held
// in a form that does not depend on its spelling (ESC [ A is ESC [ 1 A; the codes of an
// SGR sequence count one by one, so several may go in one).
class SequenceListing {
  public:
    SequenceListing(const std::vector<std::string>& strings, int rows, int cols);

    bool lists(std::string_view sequence) const;
    // The first control sequence or character in `bytes` that none of the strings lists,
    // with its offset; "" if there is none.
    std::string unlisted(std::string_view bytes) const;
    // Whether `bytes` holds any sequence (or SGR code) that the strings list.
    bool sends_any(std::string_view bytes) const;

  private:
    void add(std::string_view expansion);
    // The size of the longest whole string at `at` in `bytes`; 0 if none is there.
    std::size_t whole_at(std::string_view bytes, std::size_t at) const;

    int rows_;
    // Each string whole as well, for the terminals whose sequences are not cut as
    // ECMA-48 cuts them.
    std::set<std::string> whole_;
    std::set<std::size_t> whole_sizes_;
    std::set<std::string> sequences_;
    std::set<std::string> sgr_codes_;
};

// Every byte 0x80-0x9F in `bytes`, with its offset, which an 8-bit terminal takes for a C1
// control; "" if there is none.
std::string high_controls(std::string_view bytes);

// Whether terminal row `row` starts with the size notice, as far as it fits.
bool shows_size_notice(const VtermTerminal& terminal, int row);

// What another program left on a terminal of `rows` x `cols`: text on every cell, the
// cursor at its end.
std::string text_on_every_cell(int rows, int cols);
