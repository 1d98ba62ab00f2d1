/*
 * Prompts for a reply, judges it and shows the scale when it is refused. Callers run ask_reply and
 * then check_reply, which pass the result on through RunState, and repeat the pair until
 * `accepted` is true.
 */
#include "run/answer_check.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::int16_t, 5> SCALE{0, 3, 5, 7, 10};

bool on_scale(const NumberReply& reply) {
    // The reply is tested for being empty first, since an empty optional must not be dereferenced.
    return reply && std::find(SCALE.begin(), SCALE.end(), *reply) != SCALE.end();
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
    // An empty reply equals no number, so it fails both tests; 99 passes only outside a revisit,
    // which keeps revisits from nesting.
    return on_scale(reply) || (reply == REVISIT_CODE && !revisiting);
}

void ask_reply(RunState& state, Console& console, std::string_view prompt, PromptMode mode) {
    // `scale_asked` still tells how the previous prompt ended, so it must be read before it is set
    // anew below.
    if (state.scale_asked) console.resume_reply();
    state.reply = console.ask_number(prompt, mode, {KeyKind::ShowScale});
    state.scale_asked = console.prompt_key() == KeyKind::ShowScale;
    if (state.scale_asked) state.reply = std::nullopt;
}

void check_reply(RunState& state, Console& console) {
    state.accepted = reply_accepted(state.reply, state.revisiting);
    if (!state.accepted) show_legend(console);
}
