#pragma once

#include "console/console.h"
#include "content/statement_table.h"
#include "run/run_state.h"

// Lets the user pick a statement already answered (or 0 to give up), shows it and
// takes its new answer. Leaves `revisiting` true and the table's reading position
// where it was, so that the current statement is asked again.
void revisit_answer(RunState& state, StatementTable& table, Console& console);
