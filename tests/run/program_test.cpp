
/*
 * Runs the built program from start to end and judges it by its exit status, its two output
 * streams and the files it leaves. The fixture's sandbox supplies the working folder and the
 * command folder, and the replies go in as one text on standard input. Expected screens and pages
 * are put together from the helpers in expected_rows.h. The statuses told apart are 0 for a
 * finished run, 1 for input that ended or could not be read, 2 for wrong arguments and 3 for a
 * report neither printed nor saved.
 */
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "expected_rows.h"
#include "support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

// std::getline drops the line ends, so a last line counts the same with or without one, and an
// empty text gives no rows.
Rows lines_of(const std::string& text) {
    Rows lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// GoogleTest builds a new fixture for each test, so saved reports and fake commands do not pass
// from one test to the next.
class Program : public testing::Test {
  protected:
    ProgramOutcome run(const std::vector<std::string>& args, const std::string& input) {
        return sandbox_.run(args, input);
    }

    // The copies the program saved in its working folder.
    std::vector<fs::path> saved_reports() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(sandbox_.working_folder())) {
            // Only the fixed start of the name is compared, because the rest holds the date and
            // time of the run.
            if (entry.path().filename().string().starts_with("talivornexa-report-")) {
                found.push_back(entry.path());
            }
        }
        return found;
    }

    ProgramSandbox sandbox_;
};

// The reply given to statement i in the whole run below, from statement 4 on.
std::string usual_reply(int i) {
    // Unequal replies make a mixed-up category visible in the scores: ten replies of 10 give Fame
    // 100, ten of 7 give Health 70, and ten of 5 give 50. Religion ends at 45 because statement 2
    // is changed from 5 to 0.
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
        {RESULTS_HEADER + "Alex", "(the date)", "", "", "", ""},
        screen_rows(score_rows({100, 50, 50, 45, 50, 50, 70, 50, 50, 50})),
        Rows(6, ""),
        {"Would you like a hard copy of the results (Y/N)? maybe",
         "Would you like a hard copy of the results (Y/N)? n"},
        Rows(10, ""),
        {"                         Dravenholt", "",
         "                        Thank you for using TALIVORNEXA!!!!",
         "          Special thanks to:  Ostergrift ( Technical Consultant )"},
    });

    Rows transcript = lines_of(outcome.out);
    // The placeholder's place in the expected rows tells which transcript row holds the date. That
    // row is matched by its form, then overwritten with the placeholder, so that the full
    // comparison does not depend on the day.
    const auto stamp = std::find(expected.begin(), expected.end(), "(the date)") - expected.begin();
    // Guards the index used next: a run that stopped early has fewer rows.
    ASSERT_GT(transcript.size(), static_cast<std::size_t>(stamp));
    EXPECT_TRUE(std::regex_match(transcript[stamp], std::regex(" {36}\\d{4}-\\d{2}-\\d{2}")))
        << transcript[stamp];
    transcript[stamp] = "(the date)";
    EXPECT_EQ(transcript, expected);
}

// A run with every statement left at 0 that asks for the hard copy.
std::string hard_copy_run() {
    // One empty line for each statement; Enter alone counts as 0.
    return "Alex\n" + std::string(STATEMENT_COUNT, '\n') + "y\n";
}

// The page the run above prints, dated as its results screen was.
std::string page_of(const ProgramOutcome& outcome) {
    // The date is taken from the run's own output, not from the clock, so a run around midnight
    // still matches. Its indent is skipped because the page sets the date two columns further left
    // than the screen does.
    const std::string header = RESULTS_HEADER + "Alex\n";
    const std::size_t at = outcome.out.find(header);
    // This text equals no printed page, so the caller's comparison fails and shows why.
    if (at == std::string::npos) return "(no results screen)";
    const std::size_t stamp = outcome.out.find_first_not_of(' ', at + header.size());
    return printed_page("Alex", outcome.out.substr(stamp, 10), ScoreList{});
}

TEST_F(Program, AHardCopyWithNoSpoolerIsSavedAndTheUserToldOnStderr) {
    const ProgramOutcome outcome = run({}, hard_copy_run());
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("talivornexa: ")) << outcome.err;
    const std::vector<fs::path> saved = saved_reports();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(read_file(saved[0]), page_of(outcome));
    // The message must name the file, or the user could not find the copy.
    EXPECT_NE(outcome.err.find(saved[0].filename().string()), std::string::npos) << outcome.err;
}

TEST_F(Program, AHardCopyTheSpoolerTakesEndsQuietlyWithStatus0) {
    const fs::path lp = sandbox_.command_folder() / "lp";
    std::ofstream(lp) << "#!/bin/sh\n/bin/cat > '" << lp.string() << ".input'\n";
    // Without the execute permission the script could not be run as a command.
    fs::permissions(lp, fs::perms::owner_all);
    const ProgramOutcome outcome = run({}, hard_copy_run());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(read_file(lp.string() + ".input"), page_of(outcome));
    EXPECT_TRUE(saved_reports().empty());
}

// A file system mounted on a folder for as long as it lives; it needs root.
class Mounted {
  public:
    // A failed mount does not throw; it is recorded, so that the test can pass over the case and
    // the destructor unmounts only what was mounted. The small size lets fill() use up the room
    // with a few blocks.
    Mounted(const fs::path& folder, unsigned long flags)
        : folder_(folder),
          mounted_(::mount("tmpfs", folder.c_str(), "tmpfs", flags, "size=8k") == 0) {}
    // A copy would unmount the same folder a second time.
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted() {
        // MNT_DETACH takes the folder out of the tree at once, even if something still has a file
        // open there.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path folder_;
    bool mounted_;
};

// Writes to a file in the folder until its file system has no room left.
void fill(const fs::path& folder) {
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    // A full file system makes write return -1, or fewer bytes than asked for just before that;
    // both lead to the end of the loop.
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

TEST_F(Program, AHardCopyThatCanNeitherBePrintedNorSavedGoesToStderrWithStatus3) {
    struct Case {
        const char* what;
        unsigned long mount_flags;
        bool filled;
        const char* reason;
    };
    // Root writes in any folder whatever its mode: only a file system of its own stops it.
    const bool root = ::geteuid() == 0;
    // Each reason is the system's own error text, which the program must pass on in its message.
    std::vector<Case> cases{{"a full file system", 0, true, "No space left on device"},
                            {"a read-only file system", MS_RDONLY, false, "Read-only file system"}};
    if (!root) cases = {{"a folder without write permission", 0, false, "Permission denied"}};
    const fs::path folder = sandbox_.working_folder();
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so that each file system is unmounted before the next case
        // mounts its own.
        std::optional<Mounted> mounted;
        if (root) {
            mounted.emplace(folder, c.mount_flags);
            // Even root may be refused a mount, as in a container; the case is then left out and
            // not counted in tried.
            if (!mounted->mounted()) continue;
        } else {
            // The folder can still be entered and listed, but no file can be created in it.
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        if (c.filled) fill(folder);
        ++tried;
        const ProgramOutcome outcome = run({}, hard_copy_run());
        // Given back before the checks, so that the folder is not left locked whatever they find.
        if (!root) fs::permissions(folder, fs::perms::owner_all);

        EXPECT_EQ(outcome.status, 3);
        // The message with its line end; without one, npos + 1 wraps to 0 and the empty line fails
        // the match below.
        const std::string line = outcome.err.substr(0, outcome.err.find('\n') + 1);
        EXPECT_TRUE(std::regex_match(
            line, std::regex("talivornexa: no lp or lpr command was found; saving the report to "
                             "talivornexa-report-\\d{8}-\\d{6}\\.txt failed too \\(" +
                             std::string(c.reason) + "\\)\n")))
            << line;
        // All that follows the message must be the page itself, so the report is not lost.
        EXPECT_EQ(outcome.err.substr(line.size()), page_of(outcome));
        EXPECT_TRUE(saved_reports().empty());
    }
    if (tried == 0) GTEST_SKIP() << "no tmpfs could be mounted here";
}

TEST_F(Program, InputEndingAtAPromptGivesStatus1AndOneLine) {
    // The inputs stop at four different prompts: the name, statement 1, the question which
    // statement to see again, and the statement shown again.
    for (const std::string input : {"", "Alex\n", "Alex\n5\n99\n", "Alex\n5\n99\n1\n"}) {
        SCOPED_TRACE(input);
        const ProgramOutcome outcome = run({}, input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, INPUT_ENDED_LINE);
        EXPECT_TRUE(saved_reports().empty());
    }
    // All statements answered, so the input runs out at the hard-copy question.
    std::string all = "Alex\n";
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        all += "5\n";
    const ProgramOutcome at_question = run({}, all);
    EXPECT_EQ(at_question.status, 1);
    EXPECT_EQ(at_question.err, INPUT_ENDED_LINE);
    EXPECT_NE(at_question.out.find("Would you like a hard copy of the results (Y/N)?"),
              std::string::npos);
}

// A read that fails is no end of input: the user is told why, with the same status.
TEST_F(Program, StandardInputThatCannotBeReadIsReportedAsSuch) {
    // A folder can be opened for reading, but reading from it fails with EISDIR. The shell sets up
    // this redirection, since the fixture's run() takes the input as text.
    const fs::path folder = sandbox_.working_folder();
    const fs::path out = folder / "out";
    const fs::path err = folder / "err";
    const std::string command = "'" + std::string(TALIVORNEXA_BINARY) + "' < '" + folder.string() +
                                "' > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, which holds an exit code only if the shell ended
    // normally.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(err).value_or(""), "talivornexa: the input could not be read (" +
                                               std::string(std::strerror(EISDIR)) + ")\n");
    // The prompt comes before the first read, so it is shown even in this run.
    EXPECT_NE(read_file(out).value_or("").find("Hello, what is your name?"), std::string::npos);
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
    // Besides unknown words, the list has options that become errors through what follows them: an
    // extra word, a repeat or a second option.
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"},         {"-h"},           {"answers.txt"},        {""},
        {"--help", "extra"}, {"--plain", "-"}, {"--plain", "--plain"}, {"--version", "--plain"}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        const ProgramOutcome outcome = run(args, "Alex\n");
        EXPECT_EQ(outcome.status, 2);
        // Replies are waiting on standard input, yet no screen may appear: the arguments are
        // refused before the questionnaire begins.
        EXPECT_EQ(outcome.out, "");
        const Rows err = lines_of(outcome.err);
        ASSERT_EQ(err.size(), 2u) << outcome.err;
        EXPECT_TRUE(err[0].starts_with("talivornexa: ")) << err[0];
        EXPECT_EQ(err[1], "Try 'talivornexa --help'.");
    }
}

}  // namespace
