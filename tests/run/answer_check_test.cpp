/*
 * Puts a table of replies through reply_accepted twice, as a first answer and as an answer in a
 * revisit, and compares both verdicts.
 */
#include "run/answer_check.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

TEST(AnswerCheck, TheScaleIsAcceptedAnd99OnlyOutsideARevisit) {
    // Only 99 has two different verdicts; std::nullopt stands for a reply without a number.
    const struct {
        NumberReply reply;
        bool accepted;
        bool while_revisiting;
    } cases[] = {
        {0, true, true},
        {3, true, true},
        {5, true, true},
        {7, true, true},
        {10, true, true},
        {99, true, false},
        {1, false, false},
        {-3, false, false},
        {98, false, false},
        {100, false, false},
        {std::nullopt, false, false},
    };
    for (const auto& c : cases) {
        const std::string what = c.reply ? std::to_string(*c.reply) : "no number";
        EXPECT_EQ(reply_accepted(c.reply, false), c.accepted) << what;
        EXPECT_EQ(reply_accepted(c.reply, true), c.while_revisiting) << what << " in a revisit";
    }
}

}  // namespace
