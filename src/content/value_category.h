#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// The ten values the questionnaire measures, with the codes the statements carry.
enum class ValueCategory : std::int16_t {
    Social = 0,
    Fame = 1,
    Money = 2,
    Power = 3,
    Religion = 4,
    Humanism = 5,
    Family = 6,
    Health = 7,
    Aesthetic = 8,
    Creative = 9,
};

constexpr int CATEGORY_COUNT = 10;

// The order in which results list the categories: Fame first, Social last.
extern const std::array<ValueCategory, CATEGORY_COUNT> DISPLAY_ORDER;

// The category's label on the results: its name set right so that a bar stands in
// column 13, then two spaces; 15 characters.
std::string_view category_label(ValueCategory category);
