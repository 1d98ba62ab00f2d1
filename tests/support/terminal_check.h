#pragma once

#include <string>

#include "console/screen.h"
#include "support/vterm_terminal.h"

// What a terminal must show of the screen: on a terminal of the screen's size or larger,
// the whole screen in its top-left corner, nothing outside it, and the cursor where the
// screen's is; on a smaller one, the part that holds the cursor on every row, where a
// blank row may carry the size notice. Each returns what is wrong, or "" if nothing.
std::string terminal_differs(const VtermTerminal& terminal, const Screen& screen, bool color);

// On a terminal whose erases do not fill in the current colour, no erase (ECH, EL, ED)
// and no scroll (SU, SD) may be sent while the background is a colour: each would leave
// blanks in the terminal's own.
// `background` is as for with_scrolls_in_default_colour.
std::string coloured_erase_in(const std::string& bytes, std::string& background);

// The bytes as a terminal sees them that fills the rows a scroll brings in with its own
// background whatever the current one is (some do, bce or not): each SU and SD is sent
// with the background reset, then set back. `background` is the SGR code of the current
// background, kept from one call to the next ("49" at the start).
std::string with_scrolls_in_default_colour(const std::string& bytes, std::string& background);

// Whether terminal row `row` starts with the size notice, as far as it fits.
bool shows_size_notice(const VtermTerminal& terminal, int row);
