#pragma once

#include "console/console.h"
#include "console/number_reply.h"
#include "run/run_state.h"

// The answer scale and the revisit code, eight lines.
void show_legend(Console& console);

// Whether a reply answers the statement: a value of the scale, or the revisit code when
// no revisit is under way.
bool reply_accepted(const NumberReply& reply, bool revisiting);

// Sets `accepted` for `reply`; a refused reply brings the legend.
void check_reply(RunState& state, Console& console);
