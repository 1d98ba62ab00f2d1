#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "content/statement_table.h"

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
