/*
 * Checks the statement table through its two ways in: statement_entry, which looks an entry up by
 * number, and StatementTable, which reads entries in sequence and can only go back by rewinding to
 * the first. Known texts and a full list of categories fix the content. The reading tests then
 * take the number from the start of each returned text, so a position that drifted from its entry
 * would show. The last tests cover reads and numbers beyond the ends.
 */
#include "content/statement_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

using enum ValueCategory;

TEST(StatementEntries, QuotedTextsAreStoredExactly) {
    struct Case {
        int number;
        std::string_view text;
        ValueCategory category;
    };
    // The runs of spaces belong to the stored text and make the line break on the screen, so they
    // are compared exactly.
    const Case cases[] = {
        {1, "1. I have a regular physical checkup by my doctor every year.", Health},
        {4, "4. It is important to me to have a lot of friends.", Social},
        {6, "6. I envy the way movie stars are recognized wherever they go.", Fame},
        {8,
         "8. I would rather spend an evening at home with my family than out with            "
         "friends.",
         Family},
        {26,
         "26. I would spend my last 100 dollars for needed dental work rather than for a      "
         "weeks vacation in my favorite resort.",
         Health},
        {42,
         "42. If I knew a family that had no food for Christmas dinner, I would try to    "
         "provide it.",
         Humanism},
        {100, "100. I am kind to animals.", Humanism},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(statement_entry(c.number).statement_text, c.text) << c.number;
        EXPECT_EQ(statement_entry(c.number).category, c.category) << c.number;
    }
}

TEST(StatementEntries, Entry26IsTheLongest) {
    // The first 84 characters fill row 1 and indent row 2 by four columns, and the remaining 37
    // are the second row's words. The loop below uses a strict comparison, so no other entry may
    // tie with it.
    EXPECT_EQ(statement_entry(26).statement_text.size(), 121u);
    for (int n = 1; n <= STATEMENT_COUNT; ++n) {
        if (n != 26) {
            EXPECT_LT(statement_entry(n).statement_text.size(), 121u) << n;
        }
    }
}

TEST(StatementEntries, CategoriesMatchTheListsByCategory) {
    struct List {
        ValueCategory category;
        std::vector<int> entries;
    };
    const List lists[] = {
        {Social, {4, 22, 30, 38, 46, 51, 54, 74, 81, 90}},
        {Fame, {6, 16, 18, 32, 44, 57, 65, 71, 84, 92}},
        {Money, {7, 21, 29, 40, 48, 60, 68, 76, 89, 97}},
        {Power, {9, 14, 25, 39, 47, 61, 70, 75, 85, 93}},
        {Religion, {2, 12, 24, 34, 41, 53, 63, 72, 82, 91}},
        {Humanism, {5, 13, 17, 31, 42, 58, 64, 77, 87, 100}},
        {Family, {8, 11, 27, 35, 43, 59, 67, 78, 83, 95}},
        {Health, {1, 19, 26, 33, 50, 55, 69, 79, 86, 99}},
        {Aesthetic, {3, 15, 28, 36, 49, 52, 66, 80, 94, 98}},
        {Creative, {10, 20, 23, 37, 45, 56, 62, 73, 88, 96}},
    };
    // Collects distinct numbers: a number listed twice, or one left out, makes the set smaller
    // than the table even if each listed category is right.
    std::set<int> checked;
    for (const List& list : lists) {
        for (int n : list.entries) {
            EXPECT_EQ(statement_entry(n).category, list.category) << "entry " << n;
            checked.insert(n);
        }
    }
    EXPECT_EQ(checked.size(), static_cast<std::size_t>(STATEMENT_COUNT));
}

// The number a text starts with, so reads are checked against the text itself.
int number_of(const StatementEntry& entry) {
    return std::stoi(std::string(entry.statement_text.substr(0, entry.statement_text.find('.'))));
}

TEST(StatementTable, ReadsEveryEntryInOrderFromEntry1) {
    StatementTable table;
    EXPECT_EQ(table.position(), 1);
    for (int n = 1; n <= STATEMENT_COUNT; ++n) {
        const StatementEntry entry = table.read_next();
        EXPECT_EQ(number_of(entry), n);
        EXPECT_EQ(entry.category, statement_entry(n).category) << n;
        // The position names the entry to be read next, so it is 101 after the last of the 100
        // reads.
        EXPECT_EQ(table.position(), n + 1);
    }
}

TEST(StatementTable, RewindThenReadsLandOnTheEntryAndBack) {
    // i entries read, then a look back at entry q and forward again.
    struct Case {
        int read;
        int back_to;
    };
    // For {99, 42}, the table is read to 99, rewound, read 42 times to land on entry 42, then read
    // 57 times more. The position is back at 100, as if there had been no look back.
    const Case cases[] = {{1, 1}, {2, 1}, {10, 3}, {50, 50}, {99, 42}, {100, 1}, {100, 100}};
    for (const Case& c : cases) {
        StatementTable table;
        for (int k = 0; k < c.read; ++k)
            table.read_next();
        table.rewind();
        EXPECT_EQ(table.position(), 1);
        StatementEntry last{};
        for (int k = 0; k < c.back_to; ++k)
            last = table.read_next();
        EXPECT_EQ(number_of(last), c.back_to) << c.read << "/" << c.back_to;
        for (int k = 0; k < c.read - c.back_to; ++k)
            table.read_next();
        EXPECT_EQ(table.position(), c.read + 1) << c.read << "/" << c.back_to;
        // After all entries have been read there is no following one to check.
        if (c.read < STATEMENT_COUNT) {
            EXPECT_EQ(number_of(table.read_next()), c.read + 1);
        }
    }
}

TEST(StatementTable, ReadingPastTheLastEntryStaysInTheTable) {
    StatementTable table;
    for (int k = 0; k < STATEMENT_COUNT; ++k)
        table.read_next();
    // Repeated reads must keep giving the last entry without moving the position on, and rewinding
    // must still work afterwards.
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(number_of(table.read_next()), STATEMENT_COUNT);
        EXPECT_EQ(table.position(), STATEMENT_COUNT + 1);
    }
    table.rewind();
    EXPECT_EQ(number_of(table.read_next()), 1);
}

TEST(StatementEntries, NumbersOutsideTheTableGiveTheNearestEnd) {
    EXPECT_EQ(number_of(statement_entry(0)), 1);
    EXPECT_EQ(number_of(statement_entry(-5)), 1);
    EXPECT_EQ(number_of(statement_entry(101)), STATEMENT_COUNT);
}

}  // namespace
