/*
 * Runs one session from title to thanks in a fixed order, each step leaving in RunState what a
 * later one needs: the name for the greeting and results, the answers and categories for the
 * scores. Exceptions from the prompts are not caught here, so they end the run at once and leave
 * the caller's state as far as it got.
 */
#include "run/questionnaire.h"

#include "content/scoring.h"
#include "content/statement_table.h"
#include "run/answer_check.h"
#include "run/closing_screen.h"
#include "run/results.h"
#include "run/run_state.h"
#include "run/statement_loop.h"
#include "run/title_screen.h"

namespace {

// Cyan on blue, from the name prompt to the closing screen.
constexpr int RUN_FOREGROUND = 3;
constexpr int RUN_BACKGROUND = 1;

void greet(const RunState& state, Console& console) {
    console.clear_screen();
    console.put_text("Hello ");
    console.put_text(state.name);
    console.put_line(", nice to see you.  The following is a test of values, you will be");
    console.put_line(
        "asked 100 questions and expected to answer them truthfully.  Default for each   "
        "question is 0.");
    console.put_line("");
    console.put_line("");
    show_legend(console);
}

}  // namespace

void run_questionnaire(Console& console, Printer& printer) {
    // State and scores last only for this call; a caller that wants them afterwards uses the other
    // overload.
    RunState state;
    CategoryScores scores;
    run_questionnaire(console, printer, state, scores);
}

void run_questionnaire(Console& console, Printer& printer, RunState& state,
                       CategoryScores& scores) {
    // One table serves the whole run, because its reading position moves along with the
    // statements.
    StatementTable table;
    show_title(console);
    console.set_colors(RUN_FOREGROUND, RUN_BACKGROUND);
    console.clear_screen();
    state.name = console.ask_text("Hello, what is your name", PromptMode::Question);
    greet(state, console);
    ask_all_statements(state, table, console);
    // Has to wait for the loop above, which fills in the categories one by one as it reads the
    // statements.
    scores = compute_scores(state.answers, state.categories);
    show_results(state, scores, console, printer);
    show_closing(console);
}
