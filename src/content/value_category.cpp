/*
 * Holds the listing order and the fixed-width labels of the results; a caller walks the order and
 * looks up each label by category code, so the labels must stay in enum order, Social first.
 */
#include "content/value_category.h"

#include <cstddef>

using enum ValueCategory;

const std::array<ValueCategory, CATEGORY_COUNT> DISPLAY_ORDER{
    Fame, Money, Power, Religion, Humanism, Family, Health, Aesthetic, Creative, Social,
};

namespace {

// By category code.
constexpr std::array<std::string_view, CATEGORY_COUNT> LABELS{
    "      Social|  ", "        Fame|  ", "       Money|  ", "       Power|  ", "    Religion|  ",
    "    Humanism|  ", "      Family|  ", "      Health|  ", "   Aesthetic|  ", "    Creative|  ",
};

}  // namespace

std::string_view category_label(ValueCategory category) {
    const auto code = static_cast<std::size_t>(category);
    // A value outside the enum gives an empty label; a negative one turns into a huge unsigned
    // code and fails the same test.
    return code < LABELS.size() ? LABELS[code] : std::string_view{};
}
