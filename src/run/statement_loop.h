#pragma once

#include "console/console.h"
#include "content/statement_table.h"
#include "run/run_state.h"

// Reads statement `current` from the table and asks it until it has an answer from
// the scale, with any number of revisits in between.
void ask_statement(RunState& state, StatementTable& table, Console& console);

// Every statement, 1 to STATEMENT_COUNT, in order.
void ask_all_statements(RunState& state, StatementTable& table, Console& console);
