
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

Rows lines_of(const std::string& text) {
    Rows lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class Program : public testing::Test {
  protected:
    ProgramOutcome run(const std::vector<std::string>& args, const std::string& input) {
        return sandbox_.run(args, input);
    }

    // The copies the program saved in its working folder.
    std::vector<fs::path> saved_reports() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(sandbox_.working_folder())) {
            if (entry.path().filename().string().starts_with("talivornexa-report-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

  private:
    ProgramSandbox sandbox_;
};

// The reply given to statement i in the whole run below, from statement 4 on.
std::string usual_reply(int i) {
    switch (statement_entry(i).category) {
        case ValueCategory::Fame:
            return "10";
        case ValueCategory::Health:
            return "7";
        default:
            return "5";
    }
}

TEST_F(Program, AWholeRunShowsEveryScreenInOrder) {
    // Statement 1 first gets a reply off the scale; at statement 3 the answer to
    // statement 2 is changed to 0; the hard copy is declined after one wrong reply.
    std::string input = "Alex\nabc\n7\n5\n99\n2\n0\n5\n";
    for (int i = 4; i <= STATEMENT_COUNT; ++i)
        input += usual_reply(i) + "\n";
    input += "maybe\nn\n";
    const ProgramOutcome outcome = run({}, input);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(saved_reports().empty());

    const std::string side = "                    ║                                       ║";
    Rows statements =
        concat({asked(1, "abc"), LEGEND_ROWS, asked(1, "7"), asked(2, "5"), asked(3, "99"),
                revisit_question("2"), revisited(2, "0"), asked(3, "5")});
    for (int i = 4; i <= STATEMENT_COUNT; ++i) {
        statements = concat({statements, asked(i, usual_reply(i))});
    }
    const Rows expected = concat({
        Rows(8, ""),
        {"                    ╔═══════════════════════════════════════╗",
         "                    ║              TALIVORNEXA              ║", side,
         "                    ║       CREATED BY: KESTRAVOLINDE       ║",
         "                    ║            (A.K.A. Quorvex)           ║",
         "                    ╚═══════════════════════════════════════╝"},
        {"Hello, what is your name? Alex",
         "Hello Alex, nice to see you.  The following is a test of values, you will be",
         "asked 100 questions and expected to answer them truthfully.  Default for each",
         "question is 0.", "", ""},
        LEGEND_ROWS,
        statements,
        {"                             Value test results for: Alex",
         "(the date)",
         "",
         "",
         "",
         "",
         "        Fame|   100",
         "       Money|   50",
         "       Power|   50       Summary of Results:",
         "    Religion|   45     0  - 30      LOW",
         "    Humanism|   50     30 - 60      AVARAGE",
         "      Family|   50     60 - 100     HIGH",
         "      Health|   70",
         "   Aesthetic|   50",
         "    Creative|   50",
         "      Social|   50",
         "",
         "",
         "",
         "",
         "",
         "",
         "Would you like a hard copy of the results (Y/N)? maybe",
         "Would you like a hard copy of the results (Y/N)? n"},
        Rows(10, ""),
        {"                         Dravenholt", "",
         "                        Thank you for using TALIVORNEXA!!!!",
         "          Special thanks to:  Ostergrift ( Technical Consultant )"},
    });

    Rows transcript = lines_of(outcome.out);
    const auto stamp = std::find(expected.begin(), expected.end(), "(the date)") - expected.begin();
    ASSERT_GT(transcript.size(), static_cast<std::size_t>(stamp));
    EXPECT_TRUE(std::regex_match(transcript[stamp], std::regex(" {36}\\d{4}-\\d{2}-\\d{2}")))
        << transcript[stamp];
    transcript[stamp] = "(the date)";
    EXPECT_EQ(transcript, expected);
}

TEST_F(Program, AHardCopyWithNoSpoolerIsSavedAndTheUserToldOnStderr) {
    std::string input = "Alex\n";
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        input += "\n";
    const ProgramOutcome outcome = run({}, input + "y\n");
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("talivornexa: ")) << outcome.err;
    const std::vector<fs::path> saved = saved_reports();
    ASSERT_EQ(saved.size(), 1u);
    const std::string report = read_file(saved[0]);
    EXPECT_TRUE(report.starts_with("                             Value test results for: Alex\n"));
    EXPECT_TRUE(report.ends_with("      Social|   0 \n\f\n"));
    EXPECT_NE(outcome.err.find(saved[0].filename().string()), std::string::npos) << outcome.err;
}

TEST_F(Program, InputEndingAtAPromptGivesStatus1AndOneLine) {
    for (const std::string input : {"", "Alex\n", "Alex\n5\n99\n", "Alex\n5\n99\n1\n"}) {
        SCOPED_TRACE(input);
        const ProgramOutcome outcome = run({}, input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, INPUT_ENDED_LINE);
        EXPECT_TRUE(saved_reports().empty());
    }
    std::string all = "Alex\n";
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        all += "5\n";
    const ProgramOutcome at_question = run({}, all);
    EXPECT_EQ(at_question.status, 1);
    EXPECT_EQ(at_question.err, INPUT_ENDED_LINE);
    EXPECT_NE(at_question.out.find("Would you like a hard copy of the results (Y/N)?"),
              std::string::npos);
}

TEST_F(Program, HelpAndVersion) {
    const ProgramOutcome help = run({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"10", "7, 5, 3 or 0", "Enter alone counts as 0", "99",
                             "talivornexa < answers.txt > transcript.txt"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }

    const ProgramOutcome version = run({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "talivornexa " TALIVORNEXA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(Program, AnyOtherArgumentIsAnErrorWithStatus2) {
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"}, {"-h"}, {"answers.txt"}, {""}, {"--help", "extra"}, {"--version", "--help"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0]);
        const ProgramOutcome outcome = run(args, "Alex\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        const Rows err = lines_of(outcome.err);
        ASSERT_EQ(err.size(), 2u) << outcome.err;
        EXPECT_TRUE(err[0].starts_with("talivornexa: ")) << err[0];
        EXPECT_EQ(err[1], "Try 'talivornexa --help'.");
    }
}

}  // namespace
