/*
 * Checks how a single statement is asked: which replies are stored, which bring the legend back,
 * and what F1 does. Most tests describe a run as a LoopCase and hand it to expect_run, which
 * compares the transcript, the answers, the categories and the table's position. The scale is 10,
 * 7, 5, 3 and 0, and an empty reply counts as 0.
 */
#include "run/statement_loop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rows.h"
#include "run_fixture.h"
#include "support/key_text.h"

namespace {

// Statements 1 to `statements` asked with the scripted replies: the rows they must show
// and the answers they must store.
struct LoopCase {
    std::string what;
    int statements;
    std::string input;
    Rows rows;
    std::vector<std::int16_t> answers;
    bool typed = false;  // at a raw terminal, where F1 counts
};

void expect_run(const LoopCase& c) {
    SCOPED_TRACE(c.what);
    RunFixture f(c.input, c.typed);
    f.ask_statements(c.statements);
    EXPECT_EQ(f.transcript(), c.rows);
    for (int i = 1; i <= c.statements; ++i) {
        EXPECT_EQ(f.state.answers[i], c.answers[i - 1]) << "answer " << i;
        EXPECT_EQ(f.state.categories[i], statement_entry(i).category) << "category " << i;
    }
    // Statements not yet reached must still hold 0, so a reply stored under the wrong number shows
    // up here.
    for (int i = c.statements + 1; i <= STATEMENT_COUNT; ++i)
        EXPECT_EQ(f.state.answers[i], 0);
    // Each statement moves the table on by one, and a refused reply or F1 must not move it
    // further.
    EXPECT_EQ(f.table.position(), c.statements + 1);
}

TEST(StatementLoop, RepliesOnTheScaleAreStoredAndEmptyIsZero) {
    expect_run({"scale",
                6,
                "10\n7\n5\n3\n0\n\n",
                concat({asked(1, "10"), asked(2, "7"), asked(3, "5"), asked(4, "3"), asked(5, "0"),
                        asked(6, "")}),
                {10, 7, 5, 3, 0, 0}});
}

TEST(StatementLoop, ARefusedReplyBringsTheLegendAndTheSameStatement) {
    // Every whole number near the scale that is not on it, those beside the revisit
    // code, and some that are no number or too big.
    const char* const refused[] = {"-1", "1",   "2",  "4",   "6",  "8",     "9",     "11",
                                   "98", "100", "-3", "abc", "7x", "99999", "65546", "-0x"};
    // Each bad reply is given twice, so the second refusal must also return to statement 1 before
    // 7 is stored. 65546 is 65536 + 10 and would pass as 10 if cut to 16 bits; 7x would pass as 7
    // if the rest were ignored.
    for (const std::string bad : refused) {
        expect_run({"reply " + bad,
                    2,
                    bad + "\n" + bad + "\n7\n5\n",
                    concat({asked(1, bad), LEGEND_ROWS, asked(1, bad), LEGEND_ROWS, asked(1, "7"),
                            asked(2, "5")}),
                    {7, 5}});
    }
}

TEST(StatementLoop, F1BringsTheLegendAndTheSameStatementWithWhatWasTyped) {
    const std::string f1(F1_KEY);
    // F1 keeps the typed text, so 1, F1, 0 stores 10, and the row shown before the legend holds
    // only the 1. The typed scripts end replies with a carriage return, the piped one with a
    // newline; there F1 vanishes and no legend appears.
    const LoopCase cases[] = {
        {"after a digit",
         1,
         "1" + f1 + "0\r",
         concat({asked(1, "1"), LEGEND_ROWS, asked(1, "10")}),
         {10},
         true},
        {"on an empty reply, twice",
         1,
         f1 + f1 + "\r",
         concat({asked(1, ""), LEGEND_ROWS, asked(1, ""), LEGEND_ROWS, asked(1, "")}),
         {0},
         true},
        {"the kept 9 and one more make 99: a revisit",
         2,
         "5\r9" + f1 + "9\r1\r7\r3\r",
         concat({asked(1, "5"), asked(2, "9"), LEGEND_ROWS, asked(2, "99"), revisit_question("1"),
                 revisited(1, "7"), asked(2, "3")}),
         {7, 3},
         true},
        {"at the statement shown again after a revisit",
         1,
         "99\r0\r7" + f1 + "\r",
         concat({asked(1, "99"), revisit_question("0"), asked(1, "7"), LEGEND_ROWS, asked(1, "7")}),
         {7},
         true},
        {"ignored at the revisit's number",
         2,
         "5\r99\r" + f1 + "1" + f1 + "\r3\r0\r",
         concat({asked(1, "5"), asked(2, "99"), revisit_question("1"), revisited(1, "3"),
                 asked(2, "0")}),
         {3, 0},
         true},
        {"from a pipe, dropped", 1, "1" + f1 + "0\n", asked(1, "10"), {10}},
    };
    for (const LoopCase& c : cases)
        expect_run(c);
}

TEST(StatementLoop, ATwoRowStatementTakesTheReplyOnItsSecondRow) {
    RunFixture f("0\n");
    // Reading seven entries makes statement 8 the next one in the table. The table and
    // state.current are set separately here and must agree, or the number and the text would not
    // match.
    for (int i = 1; i <= 7; ++i)
        f.table.read_next();
    f.state.current = 8;
    ask_statement(f.state, f.table, f.console);
    EXPECT_EQ(f.transcript(),
              (Rows{"", "8. I would rather spend an evening at home with my family than out with",
                    "   friends. 0"}));
    EXPECT_EQ(f.state.categories[8], ValueCategory::Family);
}

}  // namespace
