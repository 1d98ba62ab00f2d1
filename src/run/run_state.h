#pragma once

#include <cstdint>
#include <string>

#include "console/key_table.h"
#include "console/number_reply.h"
#include "content/scoring.h"

// The reply that asks to change an earlier answer instead of rating the statement.
constexpr std::int16_t REVISIT_CODE = 99;

// Everything one run keeps from start to end. The subroutines report through `reply`,
// `accepted`, `revisiting` and `prompt_key` rather than through return values.
struct RunState {
    std::string name;
    AnswerArray answers{};
    CategoryArray categories{};
    std::int16_t current = 1;
    std::string statement_text;
    // Empty when the last reply was no number; it is then never accepted.
    NumberReply reply = std::int16_t{0};
    bool accepted = true;
    bool revisiting = false;
    // The key that ended the last statement prompt: Enter, or a prompt key (F1), whose
    // answer is shown and the prompt asked again, starting from what was typed.
    KeyKind prompt_key = KeyKind::Enter;
};
