/*
 * Pins the order in which categories are displayed and the exact label of each, including the
 * result for codes outside the enumeration.
 */
#include "content/value_category.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using enum ValueCategory;

TEST(ValueCategory, DisplayOrderAndLabels) {
    struct Row {
        ValueCategory category;
        std::string_view label;
    };
    // Names are padded on the left to 12 characters, so the bars line up in one column. A changed
    // label must keep that width.
    const Row rows[CATEGORY_COUNT] = {
        {Fame, "        Fame|  "},     {Money, "       Money|  "},
        {Power, "       Power|  "},    {Religion, "    Religion|  "},
        {Humanism, "    Humanism|  "}, {Family, "      Family|  "},
        {Health, "      Health|  "},   {Aesthetic, "   Aesthetic|  "},
        {Creative, "    Creative|  "}, {Social, "      Social|  "},
    };
    for (int k = 0; k < CATEGORY_COUNT; ++k) {
        EXPECT_EQ(DISPLAY_ORDER[k], rows[k].category) << "place " << k;
        EXPECT_EQ(category_label(rows[k].category), rows[k].label) << "place " << k;
    }
}

// Tries a code just past each end of the range; both must give an empty label.
TEST(ValueCategory, CodesOutsideTheTenHaveNoLabel) {
    EXPECT_EQ(category_label(static_cast<ValueCategory>(10)), "");
    EXPECT_EQ(category_label(static_cast<ValueCategory>(-1)), "");
}

}  // namespace
