/*
 * Plays whole runs against a scripted keyboard and checks what reached the screen and the printer.
 * Each test turns one input string into a RunFixture and calls run_questionnaire, which takes the
 * lines in the order of its prompts, so a missing line would shift the answers after it. A script
 * that stops early makes the run throw InputEnded; the tests use this to hold it at a chosen
 * prompt and look at the screen saved there.
 */
#include "run/questionnaire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "expected_rows.h"
#include "run_fixture.h"
#include "support/key_text.h"

namespace {

// Ten statements at 10 points each give a score of 100, the sum the score test below starts from.
const std::vector<int> FAME_STATEMENTS{6, 16, 18, 32, 44, 57, 65, 71, 84, 92};

// Replies for every statement: `fame` on the Fame ones, `other` elsewhere.
std::string replies(const std::string& fame, const std::string& other) {
    std::string input;
    for (int i = 1; i <= STATEMENT_COUNT; ++i) {
        const bool is_fame =
            std::find(FAME_STATEMENTS.begin(), FAME_STATEMENTS.end(), i) != FAME_STATEMENTS.end();
        input += (is_fame ? fame : other) + "\n";
    }
    return input;
}

TEST(Questionnaire, TheNamePromptStandsOnRow1OfABlueScreen) {
    RunFixture f("");
    EXPECT_THROW(run_questionnaire(f.console, f.printer), InputEnded);
    ASSERT_EQ(f.display.shown.size(), 1u);
    const Screen& screen = f.display.shown[0];
    EXPECT_EQ(screen.row_text(1), full_row("Hello, what is your name? "));
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        expect_colors(screen, r, 1, SCREEN_COLS, 3, 1);
    EXPECT_EQ(screen.row(), 1);
    // The prompt is 26 characters long with its last space, so typing starts in column 27.
    EXPECT_EQ(screen.col(), 27);
}

TEST(Questionnaire, TheGreetingLegendAndFirstStatement) {
    // These 66 characters follow "Hello " and the name: 6 + 8 + 66 = 80 fills the row, and a ninth
    // letter pushes the final e onto row 2.
    const std::string rest = ", nice to see you.  The following is a test of values, you will be";
    const std::string second =
        "asked 100 questions and expected to answer them truthfully.  Default for each";
    const struct {
        std::string name;
        Rows greeting;
    } cases[] = {
        {"Ann", {"Hello Ann" + rest, second, "question is 0."}},
        {"", {"Hello " + rest, second, "question is 0."}},
        // Eight letters fill row 1 exactly; nine run onto the next row.
        {"Abcdefgh", {"Hello Abcdefgh" + rest, second, "question is 0."}},
        {"Abcdefghi",
         {"Hello Abcdefghi, nice to see you.  The following is a test of values, you will b", "e",
          second, "question is 0."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunFixture f(c.name + "\n");
        EXPECT_THROW(run_questionnaire(f.console, f.printer), InputEnded);
        ASSERT_EQ(f.display.shown.size(), 2u);
        const Rows expected = concat({c.greeting, {"", ""}, LEGEND_ROWS, {"", statement_text(1)}});
        for (std::size_t r = 1; r <= expected.size(); ++r) {
            EXPECT_EQ(trimmed(f.display.shown[1].row_text(static_cast<int>(r))), expected[r - 1])
                << "row " << r;
        }
        // The reply is typed after one space on the statement's own row.
        EXPECT_EQ(f.display.shown[1].row(), static_cast<int>(expected.size()));
        EXPECT_EQ(f.display.shown[1].col(), static_cast<int>(statement_text(1).size()) + 2);
    }
}

TEST(Questionnaire, ScoresCountTheFinalAnswersAndThePrintedCopyHasThem) {
    // Every Fame statement 10, the rest left empty; at statement 7 the answer to
    // statement 6 is changed to 3.
    std::string input = "Ann\n" + replies("10", "");
    // Offset of the reply to statement 7: the loop steps over the name and replies 1 to 5, the
    // last find over reply 6, here 4 + 5 + 3 = 12.
    const std::size_t seventh = [&] {
        std::size_t at = 0;
        for (int i = 1; i < 7; ++i)
            at = input.find('\n', at) + 1;
        return input.find('\n', at) + 1;
    }();
    // At statement 7, 99 opens the revisit, 6 picks the statement and 3 replaces its 10. The empty
    // line that was already there then answers statement 7, so the later replies stay in step.
    input.insert(seventh, "99\n6\n3\n");
    input += "y\n";

    RunFixture f(input);
    run_questionnaire(f.console, f.printer);
    // Nine answers of 10 and one of 3 make 93; counting the replaced answer as well would give
    // 103.
    EXPECT_EQ(f.printer.bytes, printed_page("Ann", FIXED_STAMP, {93, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Questionnaire, EveryAnswer10GivesAllScores100AndTheSameClosingAsNoCopy) {
    RunFixture printed("Ann\n" + replies("10", "10") + "Y\n");
    run_questionnaire(printed.console, printed.printer);
    EXPECT_EQ(printed.printer.bytes,
              printed_page("Ann", FIXED_STAMP,
                           ScoreList{100, 100, 100, 100, 100, 100, 100, 100, 100, 100}));

    RunFixture declined("Ann\n" + replies("10", "10") + "N\n");
    run_questionnaire(declined.console, declined.printer);
    EXPECT_TRUE(declined.printer.bytes.empty());

    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        EXPECT_EQ(printed.console.screen().row_text(r), declined.console.screen().row_text(r));
    }
    EXPECT_EQ(trimmed(printed.console.screen().row_text(13)),
              "                        Thank you for using TALIVORNEXA!!!!");
}

TEST(Questionnaire, F1DoesNothingAtTheNameTheRevisitNumberAndTheHardCopyQuestion) {
    // Typed at a raw terminal: F1 inside the name, at the revisit's number and at the
    // hard copy question, and the same run without it.
    const auto run = [](const std::string& f1) {
        // Statement 1 gets 5, then 99 at statement 2 leads back to 1. The first of the 100 replies
        // answers that revisit and the second answers statement 2, so the list still lines up with
        // the statements.
        RunFixture f(
            "A" + f1 + "nn\r5\r99\r" + f1 + "1\r" + replies("10", "3") + f1 + "y" + f1 + "\r",
            true);
        run_questionnaire(f.console, f.printer);
        return std::pair{f.transcript(), f.printer.bytes};
    };
    const auto with_f1 = run(std::string(F1_KEY));
    const auto without = run("");
    EXPECT_EQ(with_f1, without);
    // Two runs that went wrong in the same way would also be equal, so this makes sure a report
    // was printed and the name came through whole.
    EXPECT_EQ(with_f1.second.substr(0, RESULTS_HEADER.size() + 3), RESULTS_HEADER + "Ann");
}

TEST(Questionnaire, InputEndingAtAnyLaterPromptThrows) {
    // The scripts run out at statement 2, at the revisit's number, at the revisited statement 1
    // and at the hard copy question.
    const std::vector<std::string> inputs{"Ann\n5\n", "Ann\n5\n99\n", "Ann\n5\n99\n1\n",
                                          "Ann\n" + replies("", "")};
    for (const std::string& input : inputs) {
        RunFixture f(input);
        EXPECT_THROW(run_questionnaire(f.console, f.printer), InputEnded) << input.size();
        EXPECT_TRUE(f.printer.bytes.empty());
    }
}

}  // namespace
