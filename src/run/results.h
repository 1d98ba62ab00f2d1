#pragma once

#include <string_view>

#include "console/console.h"
#include "console/printer.h"
#include "console/text_output.h"
#include "content/scoring.h"
#include "run/run_state.h"

// The ten score lines, Fame to Social, four of them with a legend text after the
// score. Screen and paper both print them through this.
void put_score_lines(TextOutput& out, const CategoryScores& scores);

// The results screen and the hard-copy question; prints the report when asked to.
void show_results(const RunState& state, const CategoryScores& scores, Console& console,
                  Printer& printer);

// The one-page report, ending with a form feed.
void print_report(const RunState& state, const CategoryScores& scores, std::string_view stamp,
                  Printer& printer);
