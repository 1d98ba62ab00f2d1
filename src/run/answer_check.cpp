/*
 * Takes a reply to a statement and decides whether it counts. ask_reply leaves the number and the
 * key that ended the prompt in the run state, and check_reply judges them, so it has to run
 * second. One key table sets both the keys a prompt takes and what each shows.
 */
#include "run/answer_check.h"

#include <algorithm>
#include <array>

namespace {

// show_legend spells these values out by hand, so the two must change together.
constexpr std::array<std::int16_t, 5> SCALE{0, 3, 5, 7, 10};

bool on_scale(const NumberReply& reply) {
    return reply && std::find(SCALE.begin(), SCALE.end(), *reply) != SCALE.end();
}

// The prompt keys a statement's prompt takes, and what each shows.
struct PromptKeyAnswer {
    KeyKind key;
    void (*show)(const RunState& state, Console& console);
};
const std::array PROMPT_KEY_ANSWERS{
    PromptKeyAnswer{KeyKind::ShowScale,
                    [](const RunState&, Console& console) { show_legend(console); }},
};

PromptKeys statement_prompt_keys() {
    PromptKeys keys;
    for (const PromptKeyAnswer& answer : PROMPT_KEY_ANSWERS)
        keys.push_back(answer.key);
    return keys;
}

}  // namespace

void show_legend(Console& console) {
    console.put_line("");
    console.put_line("Definitely True= 10");
    console.put_line("Mostly True= 7");
    console.put_line("Undecided= 5");
    console.put_line("Mostly False= 3");
    console.put_line("Definitely False= 0");
    console.put_line("");
    console.put_line("Repeat Previous Question= 99");
}

bool reply_accepted(const NumberReply& reply, bool revisiting) {
    // An empty reply fails both tests, as an empty optional equals no number.
    return on_scale(reply) || (reply == REVISIT_CODE && !revisiting);
}

void ask_reply(RunState& state, Console& console, std::string_view prompt, PromptMode mode) {
    // Still the key of the previous prompt, so this test must come before the new key is stored.
    if (state.prompt_key != KeyKind::Enter) console.resume_reply();
    state.reply = console.ask_number(prompt, mode, statement_prompt_keys());
    state.prompt_key = console.prompt_key();
    if (state.prompt_key != KeyKind::Enter) state.reply = std::nullopt;
}

void check_reply(RunState& state, Console& console) {
    state.accepted = reply_accepted(state.reply, state.revisiting);
    if (state.accepted) return;
    const auto answer =
        std::find_if(PROMPT_KEY_ANSWERS.begin(), PROMPT_KEY_ANSWERS.end(),
                     [&](const PromptKeyAnswer& key) { return key.key == state.prompt_key; });
    if (answer != PROMPT_KEY_ANSWERS.end()) {
        answer->show(state, console);
    } else {
        // Enter has no row in the table, so a refused 4 ends up here.
        show_legend(console);
    }
}
