/*
 * Checks where the statement texts land on an 80-column screen, since their line breaks are made
 * of padding spaces inside the text. Each text is written to a Screen character by character, and
 * layout_faults reads the cells back and returns a description of every rule broken. One test
 * expects an empty list for the whole table, and another feeds the same function deliberately
 * broken texts to prove that it notices them. The remaining tests pin a few second rows to their
 * columns and look for duplicate sentences.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen.h"
#include "content/statement_table.h"

namespace {

// The text as the statement loop shows it: written from column 1 of a blank screen.
Screen laid_out(std::string_view text) {
    Screen screen;
    for (char c : text)
        screen.put_char(static_cast<unsigned char>(c));
    return screen;
}

// The column where the rest of a two-row text has to start: below the first letter
// after the number.
int rest_column(int number) {
    // The digits, the full stop and the space come first, and columns count from 1, so the text
    // starts at digits + 3: column 4 for entry 8, column 5 for entry 26.
    return static_cast<int>(std::to_string(number).size()) + 3;
}

// First and last non-blank columns of a screen row, 0 when the row is blank.
int first_used(const Screen& screen, int row) {
    for (int c = 1; c <= SCREEN_COLS; ++c) {
        if (screen.cell(row, c).ch != ' ') return c;
    }
    return 0;
}

int last_used(const Screen& screen, int row) {
    for (int c = SCREEN_COLS; c >= 1; --c) {
        if (screen.cell(row, c).ch != ' ') return c;
    }
    return 0;
}

bool has_double_space(const Screen& screen, int row, int from, int to) {
    // Stops one short of `to`, since each step also looks at the next cell. Callers pass the first
    // and last used columns, so a row's indentation and trailing blanks do not count as runs.
    for (int c = from; c < to; ++c) {
        if (screen.cell(row, c).ch == ' ' && screen.cell(row, c + 1).ch == ' ') return true;
    }
    return false;
}

int word_length(const Screen& screen, int row, int from) {
    int c = from;
    // The column test comes first, so a word that reaches column 80 ends the loop before a cell
    // beyond the row is read.
    while (c <= SCREEN_COLS && screen.cell(row, c).ch != ' ')
        ++c;
    return c - from;
}

// What is wrong with a statement text once it stands on the screen; empty when nothing.
std::vector<std::string> layout_faults(int number, std::string_view text, int rest_col) {
    std::vector<std::string> faults;
    for (char c : text) {
        // Both comparisons are needed: a byte above 127 is negative where char is signed and is
        // caught by the first, and is large where char is unsigned and is caught by the second.
        if (c < ' ' || c > '~') faults.push_back("a byte outside printable ASCII");
    }
    const Screen screen = laid_out(text);
    // The reply prompt's space goes right after the text and has to stay on its row.
    if (screen.col() == 1 || screen.col() == SCREEN_COLS) {
        faults.push_back("ends in column 79 or 80");
    }
    // A text that fills column 80 leaves the cursor in column 1 of the next row, which holds no
    // text yet, so that row is not counted.
    const int rows = screen.col() == 1 ? screen.row() - 1 : screen.row();
    if (rows > 2) faults.push_back("more than two rows");

    const std::string prefix = std::to_string(number) + ". ";
    // The cell after the prefix must hold a letter, which is what catches a second space after the
    // number; the prefix comparison alone would accept it.
    if (screen.cell(1, static_cast<int>(prefix.size()) + 1).ch == ' ' ||
        screen.row_text(1).substr(0, prefix.size()) != prefix) {
        faults.push_back("does not begin with its number, a full stop and one space");
    }
    if (screen.cell(rows, last_used(screen, rows)).ch != '.') {
        faults.push_back("does not end with a full stop");
    }

    const int row1_end = last_used(screen, 1);
    if (has_double_space(screen, 1, 1, row1_end)) faults.push_back("a run of spaces in row 1");
    if (rows == 2) {
        if (screen.cell(1, SCREEN_COLS).ch != ' ') faults.push_back("a word split at column 80");
        const int start = first_used(screen, 2);
        if (start != rest_col) faults.push_back("row 2 starts in the wrong column");
        if (has_double_space(screen, 2, start, last_used(screen, 2))) {
            faults.push_back("a run of spaces in row 2");
        }
        // Row 1 keeps column 80 clear, so the break comes before the first word that
        // would have reached it.
        if (row1_end + 1 + word_length(screen, 2, start) < SCREEN_COLS) {
            faults.push_back("row 1 breaks before it has to");
        }
    }
    return faults;
}

TEST(StatementLayout, EveryTextFitsTheScreenAsWritten) {
    for (int n = 1; n <= STATEMENT_COUNT; ++n) {
        // Entry 42 is the one exception: its second row starts at the left edge instead of below
        // the first letter.
        const int rest_col = n == 42 ? 1 : rest_column(n);
        EXPECT_EQ(layout_faults(n, statement_entry(n).statement_text, rest_col),
                  std::vector<std::string>{})
            << "entry " << n << ": \"" << statement_entry(n).statement_text << "\"";
    }
}

TEST(StatementLayout, TheCheckRejectsBrokenTexts) {
    const std::string row1 =
        "5. I would gladly spend a whole week of my holidays helping to build a house";
    const std::string rest = "for a family in need.";
    struct Case {
        std::string text;
        std::string fault;
    };
    const Case cases[] = {
        {row1 + " " + rest, "a word split at column 80"},
        {row1 + std::string(6, ' ') + rest, "row 2 starts in the wrong column"},
        {row1 + std::string(8, ' ') + rest, "row 2 starts in the wrong column"},
        {row1 + std::string(7, ' ') + "for a  family.", "a run of spaces in row 2"},
        {"5. I would gladly" + std::string(66, ' ') + "spend a week.",
         "row 1 breaks before it has to"},
        // "bbbb." would still have ended in column 79.
        {"5. " + std::string(70, 'a') + std::string(10, ' ') + "bbbb.",
         "row 1 breaks before it has to"},
        {"5. I am kind  to animals.", "a run of spaces in row 1"},
        {"5. I am kind to animals", "does not end with a full stop"},
        {"6. I am kind to animals.", "does not begin with its number, a full stop and one space"},
        {"5.I am kind to animals.", "does not begin with its number, a full stop and one space"},
        {"5.  I am kind to animals.", "does not begin with its number, a full stop and one space"},
        {"5. " + std::string(75, 'a') + ".", "ends in column 79 or 80"},
        {"5. " + std::string(76, 'a') + ".", "ends in column 79 or 80"},
        {row1 + std::string(7, ' ') + std::string(90, 'b') + ".", "more than two rows"},
        {"5. I am kind\tto animals.", "a byte outside printable ASCII"},
    };
    // The padding in the cases is worked out from this length: 76 + 7 spaces = 83 characters,
    // which puts the rest in column 4 of row 2. Six or eight spaces miss that column by one.
    ASSERT_EQ(row1.size(), 76u);
    EXPECT_EQ(layout_faults(5, row1 + std::string(7, ' ') + rest, rest_column(5)),
              std::vector<std::string>{});
    for (const Case& c : cases) {
        const std::vector<std::string> faults = layout_faults(5, c.text, rest_column(5));
        // Looks for the expected fault anywhere in the list, because one broken text can show
        // several. The word split at column 80, for example, also leaves row 2 starting in the
        // wrong column.
        EXPECT_NE(std::find(faults.begin(), faults.end(), c.fault), faults.end())
            << "\"" << c.text << "\" should show: " << c.fault;
    }
}

TEST(StatementLayout, QuotedRestsStartInTheirColumns) {
    struct Case {
        int number;
        int column;
        std::string_view rest;
    };
    const Case cases[] = {
        {8, 4, "friends."},
        {26, 5, "weeks vacation in my favorite resort."},
        {42, 1, "provide it."},
    };
    for (const Case& c : cases) {
        const Screen screen = laid_out(statement_entry(c.number).statement_text);
        const std::string row2 = screen.row_text(2);
        // Columns count from 1 and string offsets from 0, so column 4 means three blanks and then
        // the text at offset 3.
        EXPECT_EQ(row2.substr(0, c.column - 1), std::string(c.column - 1, ' ')) << c.number;
        EXPECT_EQ(row2.substr(c.column - 1, c.rest.size()), c.rest) << c.number;
    }
}

TEST(StatementLayout, NoTwoStatementsAlike) {
    std::set<std::string> sentences;
    for (int n = 1; n <= STATEMENT_COUNT; ++n) {
        const std::string_view text = statement_entry(n).statement_text;
        std::string sentence;
        // Drops the number and squeezes each run of spaces to one, so two equal sentences match
        // even when their numbers or line-break padding differ.
        for (char c : text.substr(text.find(' ') + 1)) {
            if (c != ' ' || sentence.empty() || sentence.back() != ' ') sentence += c;
        }
        EXPECT_TRUE(sentences.insert(sentence).second) << "entry " << n;
    }
}

}  // namespace
