#pragma once

#include <string_view>

#include "console/console.h"
#include "console/number_reply.h"
#include "run/run_state.h"

// The answer scale and the revisit code, eight lines.
void show_legend(Console& console);

// Whether a reply answers the statement: a value of the scale, or the revisit code when
// no revisit is under way.
bool reply_accepted(const NumberReply& reply, bool revisiting);

// Sets `reply` from a statement's prompt, where a prompt key (F1, the scale) asks for
// something instead: then `prompt_key` names it and `reply` is left empty, so that the
// check refuses it and shows what the key asks for, and the next call starts from what
// was typed.
void ask_reply(RunState& state, Console& console, std::string_view prompt, PromptMode mode);

// Sets `accepted` for `reply`; a refused reply brings the legend, or what the prompt key
// that ended the prompt shows.
void check_reply(RunState& state, Console& console);
