/*
 * Checks that compute_scores adds up each category's answers from two parallel arrays indexed by
 * statement number, one of categories and one of answers. The categories come from reading a
 * StatementTable front to back, so the scores rest on the table itself, while answers_where fills
 * the answers from a rule given by the test. Both arrays leave index 0 at its zero value, because
 * statements are numbered from 1.
 */
#include "content/scoring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

namespace {

using enum ValueCategory;

constexpr std::array<int, 10> FAME_ENTRIES{6, 16, 18, 32, 44, 57, 65, 71, 84, 92};

// The categories as the statement loop records them, one read per statement.
CategoryArray categories_as_read() {
    CategoryArray categories{};
    StatementTable table;
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        categories[i] = table.read_next().category;
    return categories;
}

AnswerArray answers_where(const std::function<std::int16_t(int)>& answer_to) {
    AnswerArray answers{};
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        answers[i] = answer_to(i);
    return answers;
}

bool is_fame_entry(int i) {
    return std::find(FAME_ENTRIES.begin(), FAME_ENTRIES.end(), i) != FAME_ENTRIES.end();
}

TEST(Scoring, SumsEachCategorysTenAnswers) {
    struct Case {
        const char* name;
        std::function<int(int)> answer_to;
        std::function<int(ValueCategory)> expected;
    };
    // Uniform answers cannot show an answer credited to the wrong category, so the last two cases
    // set Fame apart: ten entries at 3 give 30, and the other categories' ten at 7 give 70.
    const Case cases[] = {
        {"every reply empty", [](int) { return 0; }, [](ValueCategory) { return 0; }},
        {"every answer 10", [](int) { return 10; }, [](ValueCategory) { return 100; }},
        {"10 on the Fame entries only", [](int i) { return is_fame_entry(i) ? 10 : 0; },
         [](ValueCategory c) { return c == Fame ? 100 : 0; }},
        {"3 on the Fame entries, 7 elsewhere", [](int i) { return is_fame_entry(i) ? 3 : 7; },
         [](ValueCategory c) { return c == Fame ? 30 : 70; }},
    };
    const CategoryArray categories = categories_as_read();
    for (const Case& c : cases) {
        const CategoryScores scores = compute_scores(answers_where(c.answer_to), categories);
        for (ValueCategory category : DISPLAY_ORDER) {
            EXPECT_EQ(scores[category], c.expected(category))
                << c.name << ", " << category_label(category);
        }
    }
}

TEST(Scoring, ChangedAnswerCountsWithItsFinalValue) {
    const CategoryArray categories = categories_as_read();
    AnswerArray answers = answers_where([](int) { return 7; });
    ASSERT_EQ(compute_scores(answers, categories)[Health], 70);
    // Starting from 70 each, Health loses 7 and ends at 63, while Fame gains 3 and ends at 73.
    // Social is untouched and must stay at 70.
    answers[26] = 0;  // a Health entry, answered again
    answers[6] = 10;  // a Fame entry
    const CategoryScores scores = compute_scores(answers, categories);
    EXPECT_EQ(scores[Health], 63);
    EXPECT_EQ(scores[Fame], 73);
    EXPECT_EQ(scores[Social], 70);
}

TEST(Scoring, IndexZeroContributesNothing) {
    CategoryArray categories = categories_as_read();
    AnswerArray answers{};
    answers[0] = 10;
    for (ValueCategory category : DISPLAY_ORDER) {
        // Slot 0 takes each category in turn, so a sum that started at index 0 would show 10
        // instead of 0.
        categories[0] = category;
        EXPECT_EQ(compute_scores(answers, categories)[category], 0) << category_label(category);
    }
}

}  // namespace
