#include "content/scoring.h"

// Category by category in display order, so a code outside the ten is never indexed.
CategoryScores compute_scores(const AnswerArray& answers, const CategoryArray& categories) {
    CategoryScores scores;
    for (ValueCategory category : DISPLAY_ORDER) {
        for (int i = 1; i <= STATEMENT_COUNT; ++i) {
            if (categories[i] == category) {
                scores[category] = static_cast<std::int16_t>(scores[category] + answers[i]);
            }
        }
    }
    return scores;
}
