
/*
 * Runs the built program as a child process with scripted replies and checks what comes back: both
 * output streams, the exit status or ending signal, and the saved or printed report. Most report
 * tests share one input, a run with all answers left at 0 that asks for a hard copy, and rebuild
 * the expected page from the date the program itself wrote. A shell script named lp in the
 * sandbox's command folder plays the spooler; without it, printing fails and the report falls back
 * to a folder, then to standard error. Tests that need a folder to refuse writes act differently
 * for root and for other users, and skip where the system cannot provide one.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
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

#include "run/expected_rows.h"
#include "support/process_gone.h"
#include "support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

// getline drops each line end, so a final newline adds no empty row: "a\n\n" gives "a" and "", and
// empty text gives no rows. Comparing rows therefore cannot tell whether the last line was ended.
Rows lines_of(const std::string& text) {
    Rows lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// googletest builds a new fixture for each test, so files left in the sandbox do not carry over
// from one test to the next. The cases looped over inside one test do share it and have to clear
// up between rounds.
class Program : public testing::Test {
  protected:
    ProgramOutcome run(const std::vector<std::string>& args, const std::string& input) {
        return sandbox_.run(args, input);
    }

    // The copies the program saved in its working folder.
    std::vector<fs::path> saved_reports() const {
        // The leading :: is needed: inside the class the plain name finds this member, which takes
        // no argument, and hides the free function.
        return ::saved_reports(sandbox_.working_folder());
    }

    ProgramSandbox sandbox_;
};

// The reply given to statement i in the whole run below, from statement 4 on.
std::string usual_reply(int i) {
    // The differing replies make the score rows tell categories apart: ten replies of 10 add up to
    // 100, ten of 7 to 70 and ten of 5 to 50. With one reply for all, swapped categories would go
    // unnoticed.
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
    // The fixed part above is used up by statement 3: "abc" and 7 go to statement 1, 5 to
    // statement 2, 99 to statement 3, then 2 picks the statement to change, 0 is its new answer
    // and the last 5 answers statement 3, which is asked again.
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
    // In the score rows below, 45 is nine replies of 5 plus the 0 that replaced the first answer
    // to statement 2. A program that kept the old answer would show 50, and one that added both
    // would do so too.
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
    // The placeholder's index in the expected rows is also the date's index in the transcript, as
    // long as the rows before it match in number. The size check that follows must come before the
    // indexing, since a run that broke off early has fewer rows.
    const auto stamp = std::find(expected.begin(), expected.end(), "(the date)") - expected.begin();
    ASSERT_GT(transcript.size(), static_cast<std::size_t>(stamp));
    EXPECT_TRUE(std::regex_match(transcript[stamp], std::regex(" {36}\\d{4}-\\d{2}-\\d{2}")))
        << transcript[stamp];
    // Once its form has been checked, the date is replaced by the placeholder, so that the whole
    // transcript can be compared at once and the test gives the same result on any day.
    transcript[stamp] = "(the date)";
    EXPECT_EQ(transcript, expected);
}

// A run with every statement left at 0 that asks for the hard copy.
std::string hard_copy_run() {
    // Each newline is an empty reply, which counts as 0, so the scores are those of a default
    // ScoreList. The final "y" answers the hard copy question.
    return "Alex\n" + std::string(STATEMENT_COUNT, '\n') + "y\n";
}

// The page the run above prints, dated as its results screen was.
std::string page_of(const ProgramOutcome& outcome) {
    // The header text includes its line end, so the search for the first non-blank starts on the
    // date's row and skips its indent; the date is the 10 characters from there. Taking it from
    // the transcript rather than the clock keeps a run around midnight from failing. Without a
    // results screen the returned text equals no page, so the caller's comparison fails with a
    // readable message.
    const std::string header = RESULTS_HEADER + "Alex\n";
    const std::size_t at = outcome.out.find(header);
    if (at == std::string::npos) return "(no results screen)";
    const std::size_t stamp = outcome.out.find_first_not_of(' ', at + header.size());
    return printed_page("Alex", outcome.out.substr(stamp, 10), ScoreList{});
}

// A folder no one can write in, root included: a path under a regular file.
const std::string UNWRITABLE = "/dev/null/folder";

// The home and temporary folders, none of which takes a copy; the caller skips where
// tmp_can_be_read_only() says /tmp cannot be made to refuse it.
RunOptions no_folder_but_the_current_one() {
    // A path that goes on below /dev/null fails with "Not a directory" for root too, which
    // permissions alone would not achieve. These settings and the reasons in none_took_it() have
    // to change together.
    return {.environment = {"HOME=" + UNWRITABLE, "TMPDIR=" + UNWRITABLE + "/tmp"},
            .read_only_tmp = true};
}

constexpr const char* NO_READ_ONLY_TMP = "/tmp cannot be made read-only here";

// Says why the current folder, then the others above, took no copy.
std::string none_took_it(const std::string& reason) {
    // This is a regular expression, not plain text: literal parentheses are escaped, while the
    // reason goes in as it is, so a caller may pass a pattern such as ".*". The closing newline is
    // part of the match.
    return "the report could not be saved in the current folder \\(" + reason +
           "\\), the home folder /dev/null/folder \\(Not a directory\\), the temporary "
           "folder /dev/null/folder/tmp \\(Not a directory\\) or the temporary folder /tmp "
           "\\(Read-only file system\\)\n";
}

// No lp script is installed here, so the report has to end up in the working folder, and the
// single line on standard error has to contain the name of the file found there.
TEST_F(Program, AHardCopyWithNoSpoolerIsSavedAndTheUserToldOnStderr) {
    const ProgramOutcome outcome = run({}, hard_copy_run());
    EXPECT_EQ(outcome.status, 0);
    ASSERT_EQ(lines_of(outcome.err).size(), 1u) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("talivornexa: ")) << outcome.err;
    const std::vector<fs::path> saved = saved_reports();
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(read_file(saved[0]), page_of(outcome));
    EXPECT_NE(outcome.err.find(saved[0].filename().string()), std::string::npos) << outcome.err;
}

TEST_F(Program, AHardCopyTheSpoolerTakesEndsQuietlyWithStatus0) {
    const fs::path lp = sandbox_.command_folder() / "lp";
    // The temporary stream is destroyed at the end of this statement, so the script is flushed and
    // closed before the program can run it. Its cat is given by full path and does not depend on
    // the PATH the script inherits.
    std::ofstream(lp) << "#!/bin/sh\n/bin/cat > '" << lp.string() << ".input'\n";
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
    // A failed mount, as for a user without the privilege, is not an error here: the caller asks
    // mounted() and leaves the case out. The 8k size is small enough for a transcript or two
    // blocks from fill() to use up. While mounted, it hides whatever the folder held before.
    Mounted(const fs::path& folder, unsigned long flags)
        : folder_(folder),
          mounted_(::mount("tmpfs", folder.c_str(), "tmpfs", flags, "size=8k") == 0) {}
    // A copy would unmount the same folder a second time when destroyed, possibly while the first
    // object still counts on it.
    Mounted(const Mounted&) = delete;
    Mounted& operator=(const Mounted&) = delete;
    ~Mounted() {
        // The lazy unmount takes the folder out of the tree at once even if some process still has
        // a file open there, where a plain one would fail as busy and leave the mount behind.
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    bool mounted() const { return mounted_; }

  private:
    fs::path folder_;
    bool mounted_;
};

// Writes to a file in the folder until its file system has no room left.
void fill(const fs::path& folder) {
    // On the 8k file system above, two blocks of 4096 bytes fit and the next write fails, which
    // ends the loop. The file is left in place, as removing it would free the room again. If the
    // open fails, nothing is written.
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const std::string block(4096, 'x');
    while (fd >= 0 && ::write(fd, block.data(), block.size()) > 0) {
    }
    ::close(fd);
}

TEST_F(Program, AHardCopyThatCanNeitherBePrintedNorSavedGoesToStderrWithStatus3) {
    if (!tmp_can_be_read_only()) GTEST_SKIP() << NO_READ_ONLY_TMP;
    struct Case {
        const char* what;
        unsigned long mount_flags;
        bool filled;
        const char* reason;
    };
    // Root writes in any folder whatever its mode: only a file system of its own stops it.
    const bool root = ::geteuid() == 0;
    std::vector<Case> cases{{"a full file system", 0, true, "No space left on device"},
                            {"a read-only file system", MS_RDONLY, false, "Read-only file system"}};
    // For an ordinary user the list is replaced, not extended: mounting is out of reach, but a
    // folder's mode does bind that user.
    if (!root) cases = {{"a folder without write permission", 0, false, "Permission denied"}};
    const fs::path folder = sandbox_.working_folder();
    int tried = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop so that the mount goes away at the end of each round, before
        // the next case mounts on the same folder with other flags.
        std::optional<Mounted> mounted;
        if (root) {
            mounted.emplace(folder, c.mount_flags);
            if (!mounted->mounted()) continue;
        } else {
            // Reading and entering stay allowed, so the program can still start in the folder;
            // only creating a file fails.
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        if (c.filled) fill(folder);
        ++tried;
        const ProgramOutcome outcome =
            sandbox_.run({}, hard_copy_run(), no_folder_but_the_current_one());
        // Write permission comes back right after the run and before any check, so that a failing
        // check cannot leave the folder locked against later cases or its removal.
        if (!root) fs::permissions(folder, fs::perms::owner_all);

        EXPECT_EQ(outcome.status, 3);
        // Without a newline, find() gives npos, and adding 1 wraps it to 0: the line is then empty
        // and fails the match instead of throwing.
        const std::string line = outcome.err.substr(0, outcome.err.find('\n') + 1);
        EXPECT_TRUE(std::regex_match(
            line,
            std::regex("talivornexa: no lp or lpr command was found; " + none_took_it(c.reason))))
            << line;
        // Everything after the first line must be the page and nothing more, so that a user can
        // cut the report out of standard error.
        EXPECT_EQ(outcome.err.substr(line.size()), page_of(outcome));
        // A save that ran out of room must not leave a partial file behind under a report's name.
        EXPECT_TRUE(saved_reports().empty());
    }
    if (tried == 0) GTEST_SKIP() << "no tmpfs could be mounted here";
}

// The current folder first, then the home folder, then the temporary one (TMPDIR, else
// /tmp): the copy is in the first that takes it, and the line says which.
TEST_F(Program, ACopyNoSpoolerTookIsSavedInTheFirstFolderThatTakesIt) {
    // An absent home or tmpdir adds no setting to the environment, while an empty string sets the
    // variable to nothing. The program has to treat both as no folder given, and the cases try
    // each kind.
    struct Case {
        const char* what;
        bool current_writable;
        std::optional<std::string> home;
        std::optional<std::string> tmpdir;
        const char* folder;  // as the line names it
        std::string path;    // where the copy is, "" for the current folder
    };
    // The home and temporary folders lie beside the working folder, not in it, so a copy saved in
    // the wrong place is not found where the case looks for it.
    const fs::path base = sandbox_.working_folder().parent_path();
    const std::string home = (base / "home").string();
    const std::string tmpdir = (base / "tmp").string();
    fs::create_directory(home);
    fs::create_directory(tmpdir);
    const Case cases[] = {
        {"the current folder", true, home, tmpdir, "the current folder", ""},
        {"the home folder", false, home, tmpdir, "the home folder", home},
        {"TMPDIR past an unwritable home", false, UNWRITABLE, tmpdir, "the temporary folder",
         tmpdir},
        {"TMPDIR with no home", false, std::nullopt, tmpdir, "the temporary folder", tmpdir},
        {"/tmp with an empty home and no TMPDIR", false, "", std::nullopt, "the temporary folder",
         "/tmp"},
        {"/tmp for an empty TMPDIR", false, UNWRITABLE, "", "the temporary folder", "/tmp"},
        {"/tmp past a TMPDIR that is a file", false, UNWRITABLE, "/dev/null",
         "the temporary folder", "/tmp"},
        {"TMPDIR with a trailing slash", false, UNWRITABLE, tmpdir + "/", "the temporary folder",
         tmpdir},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RunOptions options;
        // No file can be created directly in /proc, by root either, so the current folder refuses
        // the copy without any mount or change of mode.
        if (!c.current_writable) options.working_folder = "/proc";
        if (c.home) options.environment.push_back("HOME=" + *c.home);
        if (c.tmpdir) options.environment.push_back("TMPDIR=" + *c.tmpdir);
        const ProgramOutcome outcome = sandbox_.run({}, hard_copy_run(), options);

        EXPECT_EQ(outcome.status, 0);
        const std::string said =
            "talivornexa: no lp or lpr command was found; the report was "
            "saved in " +
            std::string(c.folder) + " as ";
        ASSERT_TRUE(outcome.err.starts_with(said) && outcome.err.ends_with(".txt\n"))
            << outcome.err;
        // Guards the case with a trailing slash: joining "tmp/" and the file name with another
        // slash would show a doubled one to the user.
        EXPECT_EQ(outcome.err.find("//"), std::string::npos) << outcome.err;
        // What stands between the fixed wording and the final newline is the path; the 1 taken off
        // is that newline.
        const fs::path copy = outcome.err.substr(said.size(), outcome.err.size() - said.size() - 1);
        // A bare file name has an empty parent path, which equals the empty path listed for the
        // current folder; for the other folders the full path must be shown.
        EXPECT_EQ(copy.parent_path(), fs::path(c.path));
        EXPECT_TRUE(std::regex_match(copy.filename().string(),
                                     std::regex("talivornexa-report-\\d{8}-\\d{6}(-\\d+)?\\.txt")))
            << copy;
        const fs::path found = c.path.empty() ? sandbox_.working_folder() / copy : copy;
        EXPECT_EQ(read_file(found), page_of(outcome));
        // The mode must be exactly 0600: the report holds personal answers, and /tmp is shared
        // with other users.
        EXPECT_EQ(fs::status(found).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        fs::remove(found);
    }
}

// Where no folder takes the copy and standard error cannot be written either, the copy
// is lost, and the status says so: also where standard error takes nothing (its reader
// holds it and never reads) and a request to end comes (the spooler sends it here).
TEST_F(Program, ACopyThatCannotBeWrittenToStderrEitherIsLostWithStatus5) {
    if (!tmp_can_be_read_only()) GTEST_SKIP() << NO_READ_ONLY_TMP;
    const std::string stalled = (sandbox_.working_folder() / "stalled-stderr").string();
    ASSERT_EQ(::mkfifo(stalled.c_str(), 0600), 0);
    // The reading end has to be opened first: without a reader, the non-blocking open for writing
    // below fails. Non-blocking mode also lets this open return although no writer exists yet. It
    // stays open through all cases, which keeps the queued bytes in the pipe.
    const int reader = ::open(stalled.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        const int filler = ::open(stalled.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, 'x');
        // Writes until the pipe is full and the next write would block; with Linux's usual 64 KiB
        // that is sixteen blocks. From then on nothing the program writes to this path can get
        // through, as the reader never empties it.
        while (filler >= 0 && ::write(filler, block.data(), block.size()) > 0) {
        }
        ::close(filler);
    }
    struct Case {
        const char* what;
        std::string stderr_path;
        int signal;  // sent by the spooler, which then fails
    };
    const Case cases[] = {
        {"a full device", "/dev/full", 0},
        {"a closed stderr", "", 0},
        {"a stderr that takes nothing, then SIGTERM", stalled, SIGTERM},
    };
    const fs::path lp = sandbox_.command_folder() / "lp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases without a signal must find no spooler, so a script from an earlier round is taken
        // away first.
        fs::remove(lp);
        if (c.signal != 0) {
            // The script swallows the page, signals its parent, which is the program that started
            // it, and fails. Printing has thus failed and a request to end is pending when the
            // program reaches the stalled standard error, where it must give up rather than wait
            // for ever.
            std::ofstream(lp) << "#!/bin/sh\n/bin/cat > /dev/null\nkill -" << c.signal
                              << " $PPID\nexit 1\n";
            fs::permissions(lp, fs::perms::owner_all);
        }
        RunOptions options = no_folder_but_the_current_one();
        options.working_folder = "/proc";
        options.stderr_path = c.stderr_path;
        const ProgramOutcome outcome = sandbox_.run({}, hard_copy_run(), options);
        EXPECT_EQ(outcome.status, 5);
        // Losing the copy does not cut the run short: the closing screen still reaches standard
        // output.
        EXPECT_NE(outcome.out.find("Thank you for using TALIVORNEXA"), std::string::npos);
    }
    ::close(reader);
}

// As nohup or a script's job in the background starts the program: a signal ignored at
// start is no request to end, and the printing goes on.
TEST_F(Program, ASignalIgnoredAtStartCancelsNoPrinting) {
    const fs::path lp = sandbox_.command_folder() / "lp";
    for (const int signal : {SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        // The page is stored before the signal is sent, and the sleep keeps the spooler running
        // afterwards, so a program that wrongly took the signal as a request to end would have
        // time to cancel the printing and report it. The script's own status is that of the sleep,
        // 0.
        std::ofstream(lp) << "#!/bin/sh\n/bin/cat > '" << lp.string() << ".input'\nkill -" << signal
                          << " $PPID\n/bin/sleep 0.5\n";
        fs::permissions(lp, fs::perms::owner_all);
        RunOptions options;
        // An ignored signal stays ignored across exec, so the program starts with it ignored, as
        // under nohup.
        options.ignored_signals = {signal};
        const ProgramOutcome outcome = sandbox_.run({}, hard_copy_run(), options);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_EQ(read_file(lp.string() + ".input"), page_of(outcome));
        EXPECT_TRUE(saved_reports().empty());
    }
}

// What the program says once when standard output fails for this reason.
std::string output_failed_line(const std::string& reason) {
    // Plain text for exact comparison, unlike none_took_it(), so the parentheses are not escaped.
    return "talivornexa: writing to standard output failed (" + reason +
           "); the rest of the run is not written there\n";
}

// The page of hard_copy_run() as it was printed, checked against its own date: the
// transcript with the date on the results screen may be lost.
void expect_page_of_the_run(const std::optional<std::string>& page) {
    // The checks end this function only, not the calling test, which goes on with its next step.
    // Without a page they must stop here, before it is dereferenced.
    ASSERT_TRUE(page);
    const std::string header = RESULTS_HEADER + "Alex\n";
    ASSERT_TRUE(page->starts_with(header)) << *page;
    const std::size_t stamp = page->find_first_not_of(' ', header.size());
    const std::string date = page->substr(stamp, 10);
    EXPECT_TRUE(std::regex_match(date, std::regex("\\d{4}-\\d{2}-\\d{2}"))) << *page;
    EXPECT_EQ(*page, printed_page("Alex", date, ScoreList{}));
}

// A fake lp that keeps the page it is given beside itself.
fs::path install_recording_lp(const ProgramSandbox& sandbox) {
    const fs::path lp = sandbox.command_folder() / "lp";
    std::ofstream(lp) << "#!/bin/sh\n/bin/cat > '" << lp.string() << ".input'\n";
    fs::permissions(lp, fs::perms::owner_all);
    // The result is the path of the recorded page, not of the script. Callers that run the program
    // more than once remove that file in between, or an old page would pass for a new one.
    return lp.string() + ".input";
}

TEST_F(Program, AFailedStandardOutputIsSaidOnceWithStatus4AndTheCopyIsStillPrinted) {
    struct Case {
        const char* what;
        RunOptions options;
        const char* reason;
        bool needs_root;
    };
    // The folder lies outside the working folder, so mounting over it hides none of the program's
    // own files.
    const fs::path full = sandbox_.working_folder().parent_path() / "full";
    fs::create_directory(full);
    const Case cases[] = {
        {"/dev/full", {.stdout_path = "/dev/full"}, "No space left on device", false},
        {"closed", {.stdout_path = ""}, "Bad file descriptor", false},
        {"a file size limit", {.file_size_limit = 4096}, "File too large", false},
        {"a file system that fills up midway",
         {.stdout_path = (full / "transcript.txt").string()},
         "No space left on device",
         true},
    };
    // Holds the transcript's first few kilobytes; only root can mount it.
    const Mounted mounted(full, 0);
    const fs::path printed = install_recording_lp(sandbox_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needs_root && !mounted.mounted()) continue;
        // Without this, a round in which nothing was printed would be checked against the page of
        // the round before.
        fs::remove(printed);
        const ProgramOutcome outcome = sandbox_.run({}, hard_copy_run(), c.options);
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.err, output_failed_line(c.reason));
        expect_page_of_the_run(read_file(printed));
    }
    if (mounted.mounted()) {
        // The file is read while the mount still stands, as its contents vanish with it. More than
        // 4000 bytes shows that output went well at first, and at most 8192 that the 8k limit is
        // what stopped it.
        const std::string partial = read_file(full / "transcript.txt").value_or("");
        EXPECT_GT(partial.size(), 4000u);
        EXPECT_LT(partial.size(), 8193u);
    }
}

// Nothing more is to come after these texts, so the message ends without the words about the rest
// of the run that output_failed_line() adds. Buffered output may fail only when flushed, so that
// result counts too.
TEST_F(Program, HelpAndVersionThatCannotBeWrittenGiveStatus4) {
    for (const char* option : {"--help", "--version"}) {
        SCOPED_TRACE(option);
        const ProgramOutcome outcome = sandbox_.run({option}, "", {.stdout_path = "/dev/full"});
        EXPECT_EQ(outcome.status, 4);
        EXPECT_EQ(outcome.err,
                  "talivornexa: writing to standard output failed (No space left on "
                  "device)\n");
    }
}

// A reader that stops early ends the program as quietly as any other in a pipe, but only
// once the copy asked for is printed.
TEST_F(Program, AReaderThatLeavesEndsTheRunBySigpipeAfterTheCopyIsPrinted) {
    // The reading end is closed before the program starts, so its first write to the pipe already
    // finds no reader and the outcome does not depend on timing.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const fs::path printed = install_recording_lp(sandbox_);
    // The writing end is handed over as a path: pipe() sets no close-on-exec flag, so a child
    // inherits the descriptor under the same number.
    const ProgramOutcome outcome = sandbox_.run(
        {}, hard_copy_run(), {.stdout_path = "/proc/self/fd/" + std::to_string(fds[1])});
    ::close(fds[1]);
    EXPECT_EQ(outcome.signal, SIGPIPE);
    EXPECT_EQ(outcome.err, "");
    expect_page_of_the_run(read_file(printed));
}

TEST_F(Program, AFileSizeLimitIsAFailedSaveLikeAnyOther) {
    if (!tmp_can_be_read_only()) GTEST_SKIP() << NO_READ_ONLY_TMP;
    RunOptions options = no_folder_but_the_current_one();
    // With 100 bytes per file, both the transcript and the saved report are cut off. Standard
    // error then holds three parts in order: the output failure, the reason no folder took the
    // copy, and the page. The status is 3, not 4, so the unsaved copy outweighs the failed output.
    options.file_size_limit = 100;
    const ProgramOutcome outcome = sandbox_.run({}, hard_copy_run(), options);
    EXPECT_EQ(outcome.status, 3);
    const std::string first = output_failed_line("File too large");
    ASSERT_TRUE(outcome.err.starts_with(first)) << outcome.err;
    const std::string rest = outcome.err.substr(first.size());
    const std::string line = rest.substr(0, rest.find('\n') + 1);
    EXPECT_TRUE(std::regex_match(line, std::regex("talivornexa: no lp or lpr command was found; " +
                                                  none_took_it("File too large"))))
        << line;
    expect_page_of_the_run(rest.substr(line.size()));
    EXPECT_TRUE(saved_reports().empty());
}

TEST_F(Program, ASignalWhileTheSpoolerHangsStillLeavesThePageAndSaysWhere) {
    if (!tmp_can_be_read_only()) GTEST_SKIP() << NO_READ_ONLY_TMP;
    struct Case {
        const char* what;
        int signal;
        bool writable;  // whether the working folder takes the saved copy
    };
    const Case cases[] = {
        {"SIGTERM", SIGTERM, true},
        {"SIGINT", SIGINT, true},
        {"SIGHUP", SIGHUP, true},
        {"SIGTERM where the copy cannot be saved", SIGTERM, false},
    };
    // The script writes the process number of its background helper here, so the test can later
    // check that the helper was ended along with the script.
    const fs::path child = sandbox_.command_folder() / "lp.child";
    const fs::path lp = sandbox_.command_folder() / "lp";
    const fs::path folder = sandbox_.working_folder();
    const std::string cancelled =
        "talivornexa: printing with lp was cancelled when the program was asked to end; ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // It takes the page, starts a helper, asks the program to end and never finishes.
        std::ofstream(lp) << "#!/bin/sh\n/bin/cat > /dev/null\n/bin/sleep 300 & echo $! > '"
                          << child.string() << "'\nkill -" << c.signal
                          << " $PPID\nexec /bin/sleep 300\n";
        fs::permissions(lp, fs::perms::owner_all);
        // A number left from the previous round would name a process already gone and make the
        // last check pass for nothing.
        fs::remove(child);
        // Root writes in any folder whatever its mode: only a file system of its own stops it.
        std::optional<Mounted> read_only;
        if (!c.writable && ::geteuid() == 0) {
            read_only.emplace(folder, MS_RDONLY);
            if (!read_only->mounted()) continue;
        } else if (!c.writable) {
            fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        }
        const ProgramOutcome outcome =
            sandbox_.run({}, hard_copy_run(), no_folder_but_the_current_one());
        // With a mount in place the mode was never changed, and the folder is read-only anyway;
        // otherwise write permission is restored before the results are checked.
        if (!read_only) fs::permissions(folder, fs::perms::owner_all);

        const std::string line = outcome.err.substr(0, outcome.err.find('\n') + 1);
        if (c.writable) {
            // Once the copy is safe in the folder, the program dies of the same signal it was
            // sent, so its caller sees a real interruption and not an ordinary exit.
            EXPECT_EQ(outcome.signal, c.signal);
            const std::vector<fs::path> saved = saved_reports();
            ASSERT_EQ(saved.size(), 1u);
            EXPECT_EQ(read_file(saved[0]), page_of(outcome));
            EXPECT_EQ(outcome.err, cancelled + "the report was saved in the current folder as " +
                                       saved[0].filename().string() + "\n");
            fs::remove(saved[0]);
        } else {
            EXPECT_EQ(outcome.status, 3);
            // The reason is left open, as it differs by user: a read-only file system for root, a
            // denied permission for others.
            EXPECT_TRUE(std::regex_match(line, std::regex(cancelled + none_took_it(".*")))) << line;
            EXPECT_EQ(outcome.err.substr(line.size()), page_of(outcome));
        }
        pid_t helper = 0;
        std::ifstream(child) >> helper;
        // If the number is missing or unreadable, helper is 0, which names no helper, so the wait
        // below must not run.
        ASSERT_GT(helper, 0);
        EXPECT_TRUE(process_gone_within(helper, std::chrono::seconds(10)));
    }
}

TEST_F(Program, InputEndingAtAPromptGivesStatus1AndOneLine) {
    // The inputs stop at four different prompts: the name, statement 1, the question which
    // statement to change (5 answers statement 1, 99 is given at statement 2), and statement 1
    // asked again after the reply 1.
    for (const std::string input : {"", "Alex\n", "Alex\n5\n99\n", "Alex\n5\n99\n1\n"}) {
        SCOPED_TRACE(input);
        const ProgramOutcome outcome = run({}, input);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.err, INPUT_ENDED_LINE);
        EXPECT_TRUE(saved_reports().empty());
    }
    // Here every statement is answered, so the input ends at the fifth kind of prompt, the hard
    // copy question.
    std::string all = "Alex\n";
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        all += "5\n";
    const ProgramOutcome at_question = run({}, all);
    EXPECT_EQ(at_question.status, 1);
    EXPECT_EQ(at_question.err, INPUT_ENDED_LINE);
    EXPECT_NE(at_question.out.find("Would you like a hard copy of the results (Y/N)?"),
              std::string::npos);
}

// A parent may leave standard input non-blocking: nothing to read yet is no end of it.
TEST_F(Program, ANonBlockingInputIsWaitedFor) {
    std::string input = "Alex\n";
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        input += usual_reply(i) + "\n";
    input += "n\n";
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{}, std::vector<std::string>{"--plain"}}) {
        SCOPED_TRACE(args.empty() ? "piped" : "--plain");
        RunOptions options;
        options.nonblocking_input_later = true;
        const ProgramOutcome outcome = sandbox_.run(args, input, options);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        // The same replies through an ordinary input set the standard, so a prompt repeated or a
        // reply lost while waiting would show up as a difference.
        EXPECT_EQ(outcome.out, run(args, input).out);
    }
}

// A read that fails is no end of input: the user is told why, with the same status.
TEST_F(Program, StandardInputThatCannotBeReadIsReportedAsSuch) {
    const fs::path folder = sandbox_.working_folder();
    const fs::path out = folder / "out";
    const fs::path err = folder / "err";
    // The shell can open a folder for reading, but each read from it fails with EISDIR. That gives
    // a true read error at the first prompt, after the program has started normally.
    const std::string command = "'" + std::string(TALIVORNEXA_BINARY) + "' < '" + folder.string() +
                                "' > '" + out.string() + "' 2> '" + err.string() + "'";
    const int status = std::system(command.c_str());
    // system() returns a wait status, not the exit status itself, so it has to be taken apart
    // before the comparison.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(err).value_or(""), "talivornexa: the input could not be read (" +
                                               std::string(std::strerror(EISDIR)) + ")\n");
    EXPECT_NE(read_file(out).value_or("").find("Hello, what is your name?"), std::string::npos);
}

TEST_F(Program, HelpAndVersion) {
    const ProgramOutcome help = run({"--help"}, "");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.err, "");
    for (const char* part : {"10", "7, 5, 3 or 0", "Enter alone counts as 0", "99",
                             "talivornexa < answers.txt > transcript.txt",
                             "4 standard output could not be written", "the copy was lost"}) {
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    }

    const ProgramOutcome version = run({"--version"}, "");
    EXPECT_EQ(version.status, 0);
    // The version has to be a string literal for this to compile, as it is joined to its
    // neighbours by the compiler.
    EXPECT_EQ(version.out, "talivornexa " TALIVORNEXA_VERSION "\n");
    EXPECT_EQ(version.err, "");
}

TEST_F(Program, AnyOtherArgumentIsAnErrorWithStatus2) {
    // Controls in an argument: an OSC string, BEL and an 8-bit CSI.
    const std::string controls = std::string("\x1b]0;owned\x07\x9b") + "2J";
    // Besides unknown words, these cover an empty argument, a short form, a known option followed
    // by another argument and an option given twice: a valid first argument does not excuse the
    // second.
    const std::vector<std::vector<std::string>> cases{
        {"--bogus"},         {"-h"},           {"answers.txt"},        {""},
        {"--help", "extra"}, {"--plain", "-"}, {"--plain", "--plain"}, {"--version", "--plain"},
        {controls}};
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        // The input would let a run begin, so the empty standard output below shows that the
        // arguments are refused before the first screen.
        const ProgramOutcome outcome = run(args, "Alex\n");
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        const Rows err = lines_of(outcome.err);
        ASSERT_EQ(err.size(), 2u) << outcome.err;
        EXPECT_TRUE(err[0].starts_with("talivornexa: ")) << err[0];
        // The message must not pass on an escape, BEL or 8-bit CSI from the argument, since the
        // terminal would act on it.
        EXPECT_EQ(err[0].find_first_of("\x1b\x07\x9b"), std::string::npos) << err[0];
        EXPECT_EQ(err[1], "Try 'talivornexa --help'.");
    }
}

}  // namespace
