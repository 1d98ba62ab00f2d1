#pragma once

#include <array>
#include <cstdint>

#include "content/statement_table.h"
#include "content/value_category.h"

// Answers and categories by statement number; index 0 is never used.
using AnswerArray = std::array<std::int16_t, STATEMENT_COUNT + 1>;
using CategoryArray = std::array<ValueCategory, STATEMENT_COUNT + 1>;

// One sum per category, 0 before scoring.
struct CategoryScores {
    std::array<std::int16_t, CATEGORY_COUNT> sums{};

    std::int16_t& operator[](ValueCategory c) { return sums[static_cast<std::size_t>(c)]; }
    std::int16_t operator[](ValueCategory c) const { return sums[static_cast<std::size_t>(c)]; }
};

// Adds answers[i] to the score of categories[i] for every statement i.
CategoryScores compute_scores(const AnswerArray& answers, const CategoryArray& categories);
