#pragma once

#include "console/console.h"
#include "run/run_state.h"

// The answer scale and the revisit code, eight lines.
void show_legend(Console& console);

// Sets `accepted` for `reply`: a value of the scale, or the revisit code when no
// revisit is under way. A refused reply brings the legend.
void check_reply(RunState& state, Console& console);
