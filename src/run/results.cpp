/*
 * Shows the scores on screen and, if the user agrees, sends the same page to the printer. Header
 * and score lines are written through TextOutput, so both pages share one layout and differ only
 * in stamp indent, gap rows and the closing form feed.
 */
#include "run/results.h"

#include <string>

namespace {

constexpr std::string_view HEADER = "                             Value test results for: ";
constexpr std::size_t SCREEN_STAMP_INDENT = 36;
constexpr std::size_t PAPER_STAMP_INDENT = 34;
constexpr int SCREEN_GAP_ROWS = 4;
constexpr int PAPER_GAP_ROWS = 2;
constexpr int ROWS_BEFORE_QUESTION = 6;

// The band legend stands beside four of the score lines; empty for the others.
std::string_view legend_text(ValueCategory category) {
    // These four categories are neighbours in DISPLAY_ORDER, third to sixth, so their texts form
    // one block with the heading on top; a change to that order would scatter it.
    switch (category) {
        case ValueCategory::Power:
            return "      Summary of Results:";
        case ValueCategory::Religion:
            return "    0  - 30      LOW";
        case ValueCategory::Humanism:
            return "    30 - 60      AVARAGE";
        case ValueCategory::Family:
            return "    60 - 100     HIGH";
        default:
            return {};
    }
}

void put_header(TextOutput& out, const RunState& state, std::string_view stamp,
                std::size_t stamp_indent, int gap_rows) {
    out.put_text(HEADER);
    out.put_line(state.name);
    out.put_text(std::string(stamp_indent, ' '));
    out.put_line(stamp);
    for (int i = 0; i < gap_rows; ++i)
        out.put_line("");
}

// Takes only a single Y or N in either case; an empty reply or "yes" brings the question again,
// and only an exception from the prompt ends the loop otherwise.
bool wants_copy(Console& console) {
    for (;;) {
        const std::string reply = console.ask_text(
            "Would you like a hard copy of the results (Y/N)", PromptMode::Question);
        if (reply == "Y" || reply == "y") return true;
        if (reply == "N" || reply == "n") return false;
    }
}

}  // namespace

void put_score_lines(TextOutput& out, const CategoryScores& scores) {
    for (ValueCategory category : DISPLAY_ORDER) {
        out.put_text(category_label(category));
        const std::string_view legend = legend_text(category);
        if (legend.empty()) {
            out.put_number_line(scores[category]);
        } else {
            // Leaves the row open so that the legend lands beside the score.
            out.put_number(scores[category]);
            out.put_line(legend);
        }
    }
}

void show_results(const RunState& state, const CategoryScores& scores, Console& console,
                  Printer& printer) {
    // Taken once, so that screen and paper carry the same stamp however long the user takes to
    // answer.
    const std::string stamp = console.stamp_text();
    console.clear_screen();
    put_header(console, state, stamp, SCREEN_STAMP_INDENT, SCREEN_GAP_ROWS);
    put_score_lines(console, scores);
    // Two header rows, 4 gap rows, 10 score rows and these 6 put 22 rows above the question.
    for (int i = 0; i < ROWS_BEFORE_QUESTION; ++i)
        console.put_line("");
    if (wants_copy(console)) print_report(state, scores, stamp, printer);
}

void print_report(const RunState& state, const CategoryScores& scores, std::string_view stamp,
                  Printer& printer) {
    put_header(printer, state, stamp, PAPER_STAMP_INDENT, PAPER_GAP_ROWS);
    put_score_lines(printer, scores);
    // The form feed comes last, after the final score line, to eject the finished page.
    printer.put_text("\f");
    printer.end_line();
}
