/*
 * Checks going back to an earlier statement, which a reply of 99 starts. Each case is a script
 * with the rows it must show and the answers it must leave; one test body feeds it through
 * ask_statements and compares both. What counts is the state at the end: a revisit replaces the
 * stored answer, and the questioning then goes on at the statement where 99 was typed.
 */
#include "run/revisit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "expected_rows.h"
#include "run_fixture.h"
#include "support/key_text.h"

namespace {

// The name is asked before the statements; the Sorry line carries it.
constexpr std::string_view NAME = "Ann";

// One scripted run. The lines in input answer whatever prompt comes next, be it a statement, a
// revisit's number or a revisited statement, so they outnumber the statements.
struct RevisitCase {
    const char* what;
    int statements;
    std::string input;
    Rows rows;
    std::vector<std::int16_t> answers;
    bool typed = false;  // at a raw terminal, where F1 counts
};

class Revisit : public testing::TestWithParam<RevisitCase> {};

TEST_P(Revisit, ShowsWhatItMustAndStoresOnlyTheFinalAnswers) {
    const RevisitCase& c = GetParam();
    RunFixture f(c.input, c.typed);
    f.state.name = NAME;
    f.ask_statements(c.statements);
    EXPECT_EQ(f.transcript(), c.rows);
    // Stored answers are indexed by statement number from 1, the expected ones from 0.
    for (int i = 1; i <= c.statements; ++i)
        EXPECT_EQ(f.state.answers[i], c.answers[i - 1]) << i;
    // 0 at the revisit's number means going back without a change, so it must not be taken as a
    // statement to store under.
    EXPECT_EQ(f.state.answers[0], 0);
    // Revisits must leave the table where it was: after 4 statements the next to read is 5,
    // however many were shown again.
    EXPECT_EQ(f.table.position(), c.statements + 1);
}

// A number is accepted only if it lies before the current statement: at statement 3, 1 and 2 work
// and 3 brings the Sorry line. 0 or an empty reply leads back to the current statement. 32767, the
// top of a 16-bit number, still gets the Sorry line, while 99999 lies beyond that range and is
// asked again like text. An empty reply at a revisited statement stores 0 over the old answer, as
// the 5 that becomes 0 shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, Revisit,
    testing::Values(
        RevisitCase{
            "at statement 1 only 0 leads back",
            1,
            "99\n1\n5\n100\n32767\n0\n3\n",
            concat({asked(1, "99"), revisit_question("1"), sorry(NAME), revisit_question("5"),
                    sorry(NAME), revisit_question("100"), sorry(NAME), revisit_question("32767"),
                    sorry(NAME), revisit_question("0"), asked(1, "3")}),
            {3}},
        RevisitCase{"the current statement is not answered yet",
                    3,
                    "5\n7\n99\n3\n0\n10\n",
                    concat({asked(1, "5"), asked(2, "7"), asked(3, "99"), revisit_question("3"),
                            sorry(NAME), revisit_question("0"), asked(3, "10")}),
                    {5, 7, 10}},
        RevisitCase{"the one before; the next statement is the one after",
                    4,
                    "5\n7\n99\n2\n10\n3\n0\n",
                    concat({asked(1, "5"), asked(2, "7"), asked(3, "99"), revisit_question("2"),
                            revisited(2, "10"), asked(3, "3"), asked(4, "0")}),
                    {5, 10, 3, 0}},
        RevisitCase{"the first from statement 3",
                    4,
                    "5\n7\n99\n1\n\n3\n0\n",
                    concat({asked(1, "5"), asked(2, "7"), asked(3, "99"), revisit_question("1"),
                            revisited(1, ""), asked(3, "3"), asked(4, "0")}),
                    {0, 7, 3, 0}},
        RevisitCase{
            "99 inside a revisit is refused like any number off the scale",
            2,
            "5\n99\n1\n99\n8\n7\n3\n",
            concat({asked(1, "5"), asked(2, "99"), revisit_question("1"), revisited(1, "99"),
                    LEGEND_ROWS, revisited(1, "8"), LEGEND_ROWS, revisited(1, "7"), asked(2, "3")}),
            {7, 3}},
        RevisitCase{
            "repeated revisits keep the last answer",
            3,
            "5\n10\n99\n1\n10\n99\n1\n3\n99\n2\n0\n7\n",
            concat({asked(1, "5"), asked(2, "10"), asked(3, "99"), revisit_question("1"),
                    revisited(1, "10"), asked(3, "99"), revisit_question("1"), revisited(1, "3"),
                    asked(3, "99"), revisit_question("2"), revisited(2, "0"), asked(3, "7")}),
            {3, 0, 7}},
        RevisitCase{"F1 at the revisited statement: the legend, and it again with what was typed",
                    2,
                    "5\r99\r1\r1" + std::string(F1_KEY) + "0\r7\r",
                    concat({asked(1, "5"), asked(2, "99"), revisit_question("1"), revisited(1, "1"),
                            LEGEND_ROWS, revisited(1, "10"), asked(2, "7")}),
                    {10, 7},
                    true},
        RevisitCase{"a negative or no number asks again without the Sorry line",
                    2,
                    "5\n99\n-1\nx\n-32768\n99999\n\n7\n",
                    concat({asked(1, "5"), asked(2, "99"), revisit_question("-1"),
                            revisit_question("x"), revisit_question("-32768"),
                            revisit_question("99999"), revisit_question(""), asked(2, "7")}),
                    {5, 7}}));

}  // namespace
