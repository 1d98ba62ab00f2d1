/*
 * Walks through the statements in order, storing each one's category when it is read and its
 * answer once a reply on the scale is given. The table is read once per statement, before the
 * loops, so asking again does not advance it.
 */
#include "run/statement_loop.h"

#include "run/answer_check.h"
#include "run/revisit.h"

void ask_statement(RunState& state, StatementTable& table, Console& console) {
    const StatementEntry entry = table.read_next();
    state.statement_text = entry.statement_text;
    state.categories[state.current] = entry.category;
    do {
        state.revisiting = false;
        do {
            console.put_line("");
            console.put_text(state.statement_text);
            ask_reply(state, console, " ", PromptMode::Plain);
            check_reply(state, console);
            // Comes back with `accepted` and `revisiting` both true, even when the user gives up:
            // the inner loop ends and the outer one asks the current statement again.
            if (state.reply == REVISIT_CODE) revisit_answer(state, table, console);
        } while (!state.accepted);
    } while (state.revisiting);
    // Never 99 or empty here: 99 sets `revisiting`, and an empty reply is not accepted.
    state.answers[state.current] = *state.reply;
}

void ask_all_statements(RunState& state, StatementTable& table, Console& console) {
    for (state.current = 1; state.current <= STATEMENT_COUNT; ++state.current) {
        ask_statement(state, table, console);
    }
}
