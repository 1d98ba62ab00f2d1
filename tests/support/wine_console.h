#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "support/tmux_session.h"

// Windows programs run by Wine in a terminal, where Wine's console draws what they write.

// A shell command that runs the Windows program argv[0] with its arguments under Wine.
std::string wine_command(const std::vector<std::string>& argv);

// A pane for Wine with no display, so that it opens no window, and Wine's own settings
// (WINEPREFIX and the rest), given as NAME=value lines.
TmuxSession::Options wine_pane_options(std::string_view settings);

// What is wrong with the pane's cells as a picture of the screen, or "" if nothing: each
// of the 25x80 cells must have the screen's character and colours, the foreground only
// where it shows. Wine's console draws the PC's light grey on black as the terminal's
// own colours, so those two count as the terminal's default. Without `color` every cell
// must be in the default colours.
std::string wine_pane_differs(const std::vector<std::vector<TmuxSession::Cell>>& pane,
                              const Screen& screen, bool color = true);
