/*
 * Checks the results screen, the printed report and the question that links them. The tests skip
 * the statements: they put a name into the fixture's state, build the scores with scores_of and
 * call show_results or print_report directly. show_results returns only after an accepted reply,
 * so its scripts must end the question, while print_report needs no input.
 */
#include "run/results.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "run_fixture.h"

namespace {

const std::string SCREEN_STAMP_ROW = std::string(36, ' ') + "2026-12-27";
constexpr std::string_view QUESTION = "Would you like a hard copy of the results (Y/N)? ";

struct ScoreCase {
    const char* what;
    ScoreList scores;
};

CategoryScores scores_of(const ScoreCase& c) {
    using enum ValueCategory;
    CategoryScores scores;
    // Pairs each position of a ScoreList with its category; a changed order here would put the
    // expected scores beside the wrong names.
    const std::array order{Fame,   Money,  Power,     Religion, Humanism,
                           Family, Health, Aesthetic, Creative, Social};
    for (std::size_t i = 0; i < order.size(); ++i)
        scores[order[i]] = c.scores[i];
    return scores;
}

const std::vector<ScoreCase> SCORE_CASES{
    {"all 0", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"all 100", {100, 100, 100, 100, 100, 100, 100, 100, 100, 100}},
    {"one, two and three digits", {7, 100, 45, 3, 60, 100, 0, 10, 99, 30}},
};

TEST(ResultsScreen, HeaderScoresAndTheQuestionOnRow23) {
    const std::string name = "Abcdefghijklmnopqrstuvwxyz";  // the longest that fits row 1
    for (const ScoreCase& c : SCORE_CASES) {
        SCOPED_TRACE(c.what);
        RunFixture f("n\n");
        f.state.name = name;
        f.console.set_colors(3, 1);
        show_results(f.state, scores_of(c), f.console, f.printer);

        // Six rows come before the ten scores, which take rows 7 to 16. Six blank rows then put
        // the question on row 23, and two more complete the 25 of the screen.
        Rows rows = concat(
            {{RESULTS_HEADER + name, SCREEN_STAMP_ROW, "", "", "", ""}, score_rows(c.scores)});
        rows.insert(rows.end(), 6, "");
        rows.push_back(std::string(QUESTION) + "n");
        rows.insert(rows.end(), 2, "");
        ASSERT_EQ(rows.size(), std::size_t{SCREEN_ROWS});
        const Screen& screen = f.console.screen();
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            EXPECT_EQ(screen.row_text(r), full_row(rows[r - 1])) << "row " << r;
        }
        // Row 7 holds the first score, and it must show the colours set before the call, both in
        // column 1 and further along.
        EXPECT_EQ(screen.cell(7, 1).bg, 1);
        EXPECT_EQ(screen.cell(7, 14).fg, 3);
        EXPECT_TRUE(f.printer.bytes.empty());
    }
}

TEST(PrintedReport, SameLinesAsTheScreenThenAFormFeed) {
    for (const ScoreCase& c : SCORE_CASES) {
        SCOPED_TRACE(c.what);
        RunFixture f("");
        f.state.name = "Ann";
        print_report(f.state, scores_of(c), FIXED_STAMP, f.printer);

        EXPECT_EQ(f.printer.bytes, printed_page("Ann", FIXED_STAMP, c.scores));
    }
}

TEST(PrintedReport, TheNameGoesToPaperAsUtf8) {
    RunFixture f("Jos\xC3\xA9\n");
    // The name goes through the console instead of straight into the state, so the test covers the
    // whole way from typed bytes to paper. C3 A9 is one character in UTF-8.
    f.state.name = f.console.ask_text("", PromptMode::Plain);
    print_report(f.state, scores_of(SCORE_CASES[0]), FIXED_STAMP, f.printer);
    EXPECT_EQ(f.printer.bytes.substr(0, f.printer.bytes.find('\n')),
              RESULTS_HEADER + "Jos\xC3\xA9");
}

TEST(HardCopyQuestion, OnlyExactlyYOrNEndsIt) {
    const struct {
        const char* input;
        bool printed;
    } cases[] = {{"Y\n", true}, {"y\n", true}, {"N\n", false}, {"n\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        RunFixture f(c.input);
        f.state.name = "Ann";
        const CategoryScores scores = scores_of(SCORE_CASES[2]);
        show_results(f.state, scores, f.console, f.printer);
        MemoryPrinter one_report;
        // After a no this printer stays empty, so the one comparison below covers both cases:
        // exactly one report, or nothing.
        if (c.printed) print_report(f.state, scores, FIXED_STAMP, one_report);
        EXPECT_EQ(f.printer.bytes, one_report.bytes);
    }
}

TEST(HardCopyQuestion, AnyOtherReplyAsksAgainWithNothingElseWritten) {
    // " n " is an n once the blanks around it are gone, so it ends the question.
    RunFixture f("yes\n\nYes\nYN\nno\n n \nN\n");
    f.state.name = "Ann";
    show_results(f.state, scores_of(SCORE_CASES[0]), f.console, f.printer);
    const Rows transcript = f.transcript();
    // The 22 rows above the question come first, then one line for each of the six replies read.
    // That is more than the 25 rows of the screen, so the test reads the transcript.
    ASSERT_EQ(transcript.size(), 22u + 6u);
    const std::string q(QUESTION);
    EXPECT_EQ(Rows(transcript.begin() + 22, transcript.end()),
              (Rows{q + "yes", q, q + "Yes", q + "YN", q + "no", q + " n"}));
    // The last line of the script must still be unread, which shows that the question stopped at "
    // n " and took nothing more.
    EXPECT_EQ(f.console.ask_text("", PromptMode::Plain), "N");
    EXPECT_TRUE(f.printer.bytes.empty());
}

}  // namespace
