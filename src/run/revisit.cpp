#include "run/revisit.h"

#include <string>

#include "run/answer_check.h"

namespace {

// The statement to revisit, 1 to current - 1, or 0 when the user gives up.
std::int16_t ask_revisit_number(RunState& state, Console& console) {
    for (;;) {
        state.revisiting = true;
        const NumberReply number =
            console.ask_number("Which question would you like to see again", PromptMode::Question);
        // A negative number or no number at all names no statement: just ask again.
        if (!number || *number < 0) continue;
        if (*number < state.current) return *number;
        console.put_text("Sorry ");
        console.put_text(state.name);
        console.put_line(" - you haven't answered that yet");
    }
}

}  // namespace

void revisit_answer(RunState& state, StatementTable& table, Console& console) {
    const std::int16_t revisit_number = ask_revisit_number(state, console);
    if (revisit_number == 0) return;

    table.rewind();
    std::string revisit_text;
    for (int i = 1; i <= revisit_number; ++i)
        revisit_text = table.read_next().statement_text;

    do {
        console.put_line("");
        console.put_line(revisit_text);
        ask_reply(state, console, "", PromptMode::Question);
        check_reply(state, console);
    } while (!state.accepted);
    state.answers[revisit_number] = *state.reply;

    for (int i = revisit_number + 1; i <= state.current; ++i)
        table.read_next();
}
