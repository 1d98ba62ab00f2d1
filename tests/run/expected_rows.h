#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/statement_table.h"
#include "content/value_category.h"

// What the run must show, as the rows of a plain transcript, built from what the user
// is meant to see.
using Rows = std::vector<std::string>;

inline std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

// One written line as it stands on an 80-column screen: a row per 80 characters.
inline Rows rows_of(std::string_view line) {
    Rows rows;
    do {
        rows.push_back(trimmed(std::string(line.substr(0, 80))));
        line.remove_prefix(std::min<std::size_t>(80, line.size()));
    } while (!line.empty());
    return rows;
}

// A prompt and its reply: the rows before the cursor's row are trimmed, the prompt's
// own row keeps its blanks up to the cursor, as the prompt was shown before the reply;
// a reply that passes column 80 goes on on the next row.
inline Rows prompt_rows(std::string_view prompt, std::string_view reply) {
    Rows rows;
    for (; prompt.size() >= 80; prompt.remove_prefix(80)) {
        rows.push_back(trimmed(std::string(prompt.substr(0, 80))));
    }
    std::string last = std::string(prompt) + std::string(reply);
    for (; last.size() > 80; last.erase(0, 80))
        rows.push_back(last.substr(0, 80));
    rows.push_back(last);
    return rows;
}

// The rows as a plain transcript shows them, trailing blanks trimmed.
inline Rows screen_rows(Rows rows) {
    for (std::string& row : rows)
        row = trimmed(row);
    return rows;
}

inline Rows concat(std::initializer_list<Rows> parts) {
    Rows all;
    for (const Rows& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::string statement_text(int number) {
    return std::string(statement_entry(number).statement_text);
}

inline const Rows LEGEND_ROWS{
    "",
    "Definitely True= 10",
    "Mostly True= 7",
    "Undecided= 5",
    "Mostly False= 3",
    "Definitely False= 0",
    "",
    "Repeat Previous Question= 99",
};

// A statement asked in the loop: a blank row, the text and the reply after one space.
inline Rows asked(int number, std::string_view reply) {
    return concat({{""}, prompt_rows(statement_text(number) + " ", reply)});
}

inline Rows revisit_question(std::string_view reply) {
    return prompt_rows("Which question would you like to see again? ", reply);
}

inline Rows sorry(std::string_view name) {
    return {"Sorry " + std::string(name) + " - you haven't answered that yet"};
}

// A statement shown again by a revisit: its text on rows of its own, the reply after
// a question mark on the next row.
inline Rows revisited(int number, std::string_view reply) {
    return concat({{""}, rows_of(statement_text(number)), prompt_rows("? ", reply)});
}

inline const std::string RESULTS_HEADER = "                             Value test results for: ";

// The ten scores in the order the results list them, Fame first and Social last.
using ScoreList = std::array<std::int16_t, CATEGORY_COUNT>;

// Each score row: the label, and the band legend that stands after the score on four.
struct ScoreRowText {
    std::string_view label;
    std::string_view legend;
};
inline constexpr std::array<ScoreRowText, CATEGORY_COUNT> SCORE_ROW_TEXTS{{
    {"        Fame|  ", ""},
    {"       Money|  ", ""},
    {"       Power|  ", "      Summary of Results:"},
    {"    Religion|  ", "    0  - 30      LOW"},
    {"    Humanism|  ", "    30 - 60      AVARAGE"},
    {"      Family|  ", "    60 - 100     HIGH"},
    {"      Health|  ", ""},
    {"   Aesthetic|  ", ""},
    {"    Creative|  ", ""},
    {"      Social|  ", ""},
}};

// Score row `position` (0 for Fame) with its score between spaces, trailing blanks kept
// as on paper.
inline std::string score_row(std::size_t position, int score) {
    const ScoreRowText& text = SCORE_ROW_TEXTS[position];
    return std::string(text.label) + " " + std::to_string(score) + " " + std::string(text.legend);
}

inline Rows score_rows(const ScoreList& scores) {
    Rows rows;
    for (std::size_t i = 0; i < scores.size(); ++i)
        rows.push_back(score_row(i, scores[i]));
    return rows;
}

// The printed page: the header, the stamp two columns left of the screen's, two blank
// lines, the score rows and the form feed.
inline std::string printed_page(std::string_view name, std::string_view stamp,
                                const ScoreList& scores) {
    std::string page = RESULTS_HEADER + std::string(name) + "\n" + std::string(34, ' ') +
                       std::string(stamp) + "\n\n\n";
    for (const std::string& row : score_rows(scores))
        page += row + "\n";
    return page + "\f\n";
}
