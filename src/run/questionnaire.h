#pragma once

#include "console/console.h"
#include "console/printer.h"
#include "content/scoring.h"
#include "run/run_state.h"

// One whole run, title to closing screen. Throws InputEnded or Interrupted from a
// prompt when the run cannot be finished.
void run_questionnaire(Console& console, Printer& printer);

// The same run on a state and scores the caller keeps, to look at afterwards, also when
// the run was cut short (the scores are set once the last statement is answered).
void run_questionnaire(Console& console, Printer& printer, RunState& state, CategoryScores& scores);
