/*
 * Runs SpoolPrinter against fake lp and lpr shell scripts and checks three results: the line
 * finish() returns, what the scripts recorded, and which files appear in a temporary folder. An
 * empty line from finish() means the spooler took the page or there was none; otherwise the line
 * gives the reason and where the report went. The expected page comes from making the same print
 * calls on a MemoryPrinter. The fixture fixes the clock and the time zone, so the name of a saved
 * report is known beforehand.
 */
#include "console/posix/spool/spool_printer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/posix/spool/test_support.h"
#include "support/memory_printer.h"

namespace {

// One second later the name would read 20240301-000000, so a slip in the date or the zone shows up
// in it.
constexpr std::time_t LEAP_DAY_END = 1709251199;  // 2024-02-29 23:59:59 UTC
// Follows from LEAP_DAY_END read in UTC; change the two together. Further copies made in the same
// second get -2, -3 and so on before the .txt.
const std::string SAVED_NAME = "talivornexa-report-20240229-235959.txt";

// The one folder these printers save in, as the user would be told of it.
std::vector<ReportFolder> test_folder(const std::string& path) {
    return {{"the test folder", path}};
}

// The tail of finish()'s line, joined straight onto the reason, hence the leading semicolon. Its
// folder wording has to match the label in test_folder().
std::string saved_in_test_folder(const std::string& path) {
    return "; the report was saved in the test folder as " + path;
}

// A short report with a code page 437 letter, ending in the form feed as the real one.
void print_sample(Printer& printer) {
    printer.put_text("Value test results for: ");
    // 0x81 is u with an umlaut in code page 437. The hex escape stops at the r; a letter from a to
    // f in that place would be read as part of it.
    printer.put_line("J\x81rgen");
    printer.put_line("2024-02-29");
    printer.put_line("");
    printer.put_text("Power");
    printer.put_number_line(100);
    printer.put_line("\f");
}

// Repeats whole strings, so it also works for a character of several bytes, which std::string(n,
// c) cannot do. Zero times gives an empty string.
std::string repeat(const std::string& text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i)
        all += text;
    return all;
}

// Derived by printing the sample rather than written out, so the expectations follow when
// print_sample() changes.
std::string sample_bytes() {
    MemoryPrinter memory;
    print_sample(memory);
    return memory.bytes;
}

// Fake spooler commands in a folder of their own: each records its arguments and its
// standard input beside itself, then runs the given shell lines.
class SpoolPrinterTest : public ::testing::Test {
  protected:
    // The script writes its arguments one to a line, then reads its input to the end, and only
    // then runs `then`. A fake that fails has therefore still taken the whole page; a test of a
    // partial read must write its own script.
    void fake_command(const std::string& name, const std::string& then) {
        write_file(bin / name,
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$@\" > '" +
                       (bin / name) +
                       ".args'\n"
                       "cat > '" +
                       (bin / name) + ".input'\n" + then + "\n",
                   0755);
    }
    // The script writes this file before anything else, so the tests read nullopt as the command
    // not having been started.
    std::optional<std::string> args_of(const std::string& name) const {
        return read_file(bin / (name + ".args"));
    }
    std::optional<std::string> input_of(const std::string& name) const {
        return read_file(bin / (name + ".input"));
    }

    // The fake commands' folder, a copy saved in `folder`, at the end of a leap day.
    SpoolSettings settings_saving_in(const std::string& folder) const {
        SpoolSettings settings;
        settings.search_path = bin.path();
        settings.folders = test_folder(folder);
        // Without a fixed time the saved name would differ on each run and could not be compared.
        settings.clock = [] { return LEAP_DAY_END; };
        return settings;
    }

    // Ten seconds leaves the quick scripts ample time; a test of the timeout passes a short one.
    SpoolPrinter printer(std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        SpoolSettings settings = settings_saving_in(out.path());
        settings.timeout = timeout;
        return SpoolPrinter(settings);
    }

    std::vector<std::string> saved_files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(out.path()))
            names.push_back(entry.path().filename());
        // directory_iterator promises no order, so the names are sorted before they are compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Uses lstat, not stat, so that a symbolic link to a regular file fails the check. The mask
    // 07777 takes in the set-id and sticky bits too, which must be clear.
    void expect_saved_copy(const std::string& path) const {
        EXPECT_EQ(read_file(path), sample_bytes());
        struct stat info {};
        ASSERT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 07777, 0600u);
    }

    // The clock gives an instant and the name holds a date and time, so the zone is pinned. UTC0
    // is the POSIX form and needs no zone database.
    ScopedEnv utc{"TZ", "UTC0"};
    TempDir bin;
    // Kept apart from `bin`, so that saved_files() does not list scripts and their records.
    TempDir out;
};

// Runs finish() with this process's standard output and error sent to a file, and
// returns what landed there along with finish()'s line.
std::pair<std::string, std::string> finish_capturing_stdio(SpoolPrinter& printer,
                                                           const std::string& capture) {
    // The descriptor itself closes on exec, but the copies dup2 puts on 1 and 2 do not, so a child
    // that inherits those writes here as well.
    const int file = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // The originals are kept to be put back before returning; otherwise the test framework's own
    // output would go on landing in the capture file.
    const int saved_out = ::dup(STDOUT_FILENO);
    const int saved_err = ::dup(STDERR_FILENO);
    ::dup2(file, STDOUT_FILENO);
    ::dup2(file, STDERR_FILENO);
    std::string line = printer.finish();
    ::dup2(saved_out, STDOUT_FILENO);
    ::dup2(saved_err, STDERR_FILENO);
    ::close(saved_out);
    ::close(saved_err);
    ::close(file);
    // An unreadable capture becomes "?", so it cannot pass for the empty output a test hopes for.
    return {line, read_file(capture).value_or("?")};
}

TEST_F(SpoolPrinterTest, LpGetsTheBytesAndATitleAndItsChatterStaysOffTheScreen) {
    fake_command("lp", "echo 'request id is fake-1 (1 file(s))'; echo 'lp: note' >&2");
    fake_command("lpr", "");
    SpoolPrinter p = printer();
    print_sample(p);

    const auto [line, chatter] = finish_capturing_stdio(p, out / "stdio");
    EXPECT_EQ(line, "");
    EXPECT_EQ(chatter, "");
    EXPECT_EQ(p.unsaved_page(), "");
    EXPECT_EQ(input_of("lp"), sample_bytes());
    // Two lines mean two arguments: the title reaches lp as one, with its space inside.
    EXPECT_EQ(args_of("lp"), "-t\nTALIVORNEXA results\n");
    EXPECT_EQ(args_of("lpr"), std::nullopt);
    // The capture file is the only entry, so no copy of the report was saved.
    EXPECT_EQ(saved_files(), std::vector<std::string>{"stdio"});

    // The job went once; a second finish has nothing left to send.
    std::filesystem::remove(bin / "lp.args");
    // The record was deleted just before, so it could only be back if lp had run again.
    EXPECT_EQ(p.finish(), "");
    EXPECT_EQ(args_of("lp"), std::nullopt);
}

TEST_F(SpoolPrinterTest, LprServesWhenThereIsNoLp) {
    fake_command("lpr", "");
    // The right name is not enough for the search; the file must also be executable.
    write_file(bin / "lp", "#!/bin/sh\nexit 0\n", 0644);  // not executable: passed over
    SpoolPrinter p = printer();
    print_sample(p);

    EXPECT_EQ(p.finish(), "");
    EXPECT_EQ(input_of("lpr"), sample_bytes());
    EXPECT_EQ(args_of("lpr"), "-T\nTALIVORNEXA results\n");
    EXPECT_TRUE(saved_files().empty());
}

TEST_F(SpoolPrinterTest, DefaultsToTheCommandsOnThisProcessPath) {
    fake_command("lp", "");
    // The fake folder goes first, to win over a real lp, and the rest of the path stays because
    // the script itself needs cat.
    const ScopedEnv path("PATH", bin.path() + ":" + std::getenv("PATH"));
    SpoolSettings settings;
    settings.folders = test_folder(out.path());
    SpoolPrinter p(settings);
    print_sample(p);

    EXPECT_EQ(p.finish(), "");
    EXPECT_EQ(input_of("lp"), sample_bytes());
}

TEST_F(SpoolPrinterTest, NothingPrintedSendsNothing) {
    // With lp present, a missing record can only come from the page being empty.
    fake_command("lp", "");
    SpoolPrinter p = printer();
    EXPECT_EQ(p.finish(), "");
    EXPECT_EQ(args_of("lp"), std::nullopt);
    EXPECT_TRUE(saved_files().empty());
}

TEST_F(SpoolPrinterTest, AReportNoSpoolerTookIsSavedWithTheReason) {
    struct Case {
        const char* what;
        // Null and the empty string differ here: "" still makes a command, one that reads the page
        // and exits 0.
        const char* lp;   // shell lines of a fake lp, or null for none
        const char* lpr;  // the same for lpr
        std::string says;
    };
    // The two long messages pin the cut at 200 bytes. Each u umlaut takes two bytes, so 100 of
    // them fit exactly; after an x only 99 do, making 199 bytes, since the next would end at 201.
    // In the shell lines, %.0s uses up a number from seq and prints nothing, which repeats the
    // character 150 times. The sleep is started with exec, so it replaces the shell and stopping
    // the command stops the sleep too.
    const Case cases[] = {
        {"neither command", nullptr, nullptr, "no lp or lpr command was found"},
        {"lp fails, lpr not tried",
         "echo 'lp: Error - no default destination available.' >&2; exit 1", "",
         "lp exited with status 1 (\"lp: Error - no default destination available.\")"},
        {"message on stdout after a blank line, control bytes made safe",
         "printf '\\n  lp: \\033[31mred \\n'; exit 2", nullptr,
         "lp exited with status 2 (\"lp: ?[31mred\")"},
        {"a long message cut between whole characters",
         "printf '\\303\\274%.0s' $(seq 150) >&2; exit 1", nullptr,
         "lp exited with status 1 (\"" + repeat("\u00fc", 100) + "\")"},
        {"the same when a character straddles the cut",
         "printf 'x'; printf '\\303\\274%.0s' $(seq 150); exit 1", nullptr,
         "lp exited with status 1 (\"x" + repeat("\u00fc", 99) + "\")"},
        {"silent failure", "exit 3", nullptr, "lp exited with status 3"},
        {"killed", "kill -9 $$", nullptr, "lp was ended by signal 9"},
        {"never ends", "exec sleep 30", nullptr, "lp did not finish within 300 ms and was stopped"},
        {"lpr fails", nullptr, "echo 'lpr: The printer or class does not exist.' >&2; exit 1",
         "lpr exited with status 1 (\"lpr: The printer or class does not exist.\")"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so the scripts and records of the last one must go.
        // Removing a file that is not there is no error.
        for (const char* name : {"lp", "lp.args", "lp.input", "lpr", "lpr.args", "lpr.input"})
            std::filesystem::remove(bin / name);
        // Were the last copy left, this case's would be saved under the name ending in -2.
        std::filesystem::remove(out / SAVED_NAME);
        if (c.lp) fake_command("lp", c.lp);
        if (c.lpr) fake_command("lpr", c.lpr);
        // The same 300 ms appears in the text expected of the case that never ends.
        SpoolPrinter p = printer(std::chrono::milliseconds(300));
        print_sample(p);

        EXPECT_EQ(p.finish(), c.says + saved_in_test_folder(out / SAVED_NAME));
        expect_saved_copy(out / SAVED_NAME);
        EXPECT_EQ(p.unsaved_page(), "");
        if (c.lp && c.lpr) {
            EXPECT_EQ(args_of("lpr"), std::nullopt);
        }
    }
}

// Exiting 0 is no success while part of the page is still unread.
TEST_F(SpoolPrinterTest, ASpoolerThatLeavesPartOfThePageHasFailed) {
    struct Case {
        const char* what;
        std::string lp;
        std::size_t taken;
        // What follows the byte count: empty if lp said nothing, else its message with the leading
        // space and brackets.
        std::string quote;
    };
    const std::size_t all_but_one = sample_bytes().size() - 1;
    const Case cases[] = {
        {"the first bytes only", "head -c 10 > '" + (bin / "lp.input") + "'; exit 0", 10, ""},
        {"nothing at all", "exit 0", 0, ""},
        {"all but the last byte, with a word on stderr",
         "head -c " + std::to_string(all_but_one) + " >/dev/null; echo done >&2", all_but_one,
         " (\"done\")"},
    };
    const std::string size = std::to_string(sample_bytes().size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(out / SAVED_NAME);
        // Written directly because fake_command() would add a cat that reads the whole page.
        write_file(bin / "lp", "#!/bin/sh\n" + c.lp + "\n", 0755);
        // A working lpr is at hand, so its missing record shows that a page lp took in part is not
        // sent again.
        fake_command("lpr", "");
        SpoolPrinter p = printer();
        print_sample(p);

        EXPECT_EQ(p.finish(), "lp took only " + std::to_string(c.taken) + " of the page's " + size +
                                  " bytes" + c.quote + saved_in_test_folder(out / SAVED_NAME));
        expect_saved_copy(out / SAVED_NAME);
        EXPECT_EQ(args_of("lpr"), std::nullopt);
    }
    // Only the first case writes this file and nothing removes it, so it still holds the ten bytes
    // head took.
    EXPECT_EQ(read_file(bin / "lp.input"), sample_bytes().substr(0, 10));
}

// Whatever bytes the spooler says, the line that quotes it starts nothing on the
// terminal, and is in the user's set.
TEST_F(SpoolPrinterTest, TheSpoolersMessageIsMadeSafeInTheUsersSet) {
    struct Case {
        const char* what;
        const char* codeset;
        const char* said;  // printf's format for the spooler's stderr
        // In the bytes of the case's own set, not in UTF-8: e acute is the single byte 0xE9 for
        // Latin-1.
        std::string quoted;
    };
    // One character becomes one question mark, and so does each byte that forms none. In the first
    // two rows the first mark replaces the control and the second is the message's own. The
    // overlong slash gives two marks and the surrogate three, one a byte. In GB18030 three high
    // bytes give only two marks, as the first two are a single character.
    const Case cases[] = {
        {"an 8-bit CSI in Latin-1", "ISO-8859-1", "\\233?1049h \\351t\\351", "??1049h \xE9t\xE9"},
        {"a UTF-8 CSI", "UTF-8", "\\302\\233?1049h \\303\\251", "??1049h \u00e9"},
        {"a stray byte in UTF-8", "UTF-8", "\\233[2J", "?[2J"},
        {"an overlong slash and a surrogate in UTF-8", "UTF-8", "\\300\\257 \\355\\240\\200 x",
         "?? ??? x"},
        {"an escape and a bell", "UTF-8", "\\033]0;owned\\007 x", "?]0;owned? x"},
        {"a Greek letter kept in ISO-8859-7", "ISO-8859-7", "\\233\\341", "?\xE1"},
        {"a GB18030 character read whole", "GB18030", "\\326\\320\\2330", "??0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(out / SAVED_NAME);
        // The doubled backslashes leave octal escapes for the shell's printf, which turns them
        // into the raw bytes.
        fake_command("lp", "printf '" + std::string(c.said) + "' >&2; exit 1");
        SpoolSettings settings = settings_saving_in(out.path());
        settings.charset = Charset::named(c.codeset);
        SpoolPrinter p(settings);
        print_sample(p);

        EXPECT_EQ(p.finish(), "lp exited with status 1 (\"" + c.quoted + "\")" +
                                  saved_in_test_folder(out / SAVED_NAME));
    }
}

TEST_F(SpoolPrinterTest, ASavedCopyNeverReplacesAnExistingFile) {
    const std::string first = out / SAVED_NAME;
    const std::string second = out / "talivornexa-report-20240229-235959-2.txt";
    write_file(first, "older report");
    // A check that follows links would find nothing here and take the name as free, then create
    // the victim through the link.
    std::filesystem::create_symlink(out / "victim", second);  // dangling, not to be followed
    SpoolPrinter p = printer();
    print_sample(p);

    const std::string third = out / "talivornexa-report-20240229-235959-3.txt";
    EXPECT_EQ(p.finish(), "no lp or lpr command was found" + saved_in_test_folder(third));
    expect_saved_copy(third);
    EXPECT_EQ(read_file(first), "older report");
    EXPECT_FALSE(std::filesystem::exists(out / "victim"));
}

TEST_F(SpoolPrinterTest, TheModeIsOwnerOnlyWhateverTheUmask) {
    // The umask belongs to the whole process, so it is put back before the checks. With 0 nothing
    // is masked off, so the file must be asked for as 0600. The second mask would turn 0600 into
    // 0400, so there the mode has to be set after creation or by other means than the creation
    // mode alone.
    const mode_t old = ::umask(0);
    SpoolPrinter p = printer();
    print_sample(p);
    p.finish();
    ::umask(077 | 0200);  // even one that takes away the owner's write bit
    SpoolPrinter q = printer();
    print_sample(q);
    q.finish();
    ::umask(old);

    expect_saved_copy(out / SAVED_NAME);
    expect_saved_copy(out / "talivornexa-report-20240229-235959-2.txt");
}

TEST_F(SpoolPrinterTest, TheWatcherHearsWhoRunsAndACancelSavesThePageInstead) {
    // The marker appears after the script has read the page, so the cancel arrives while lp is
    // running.
    fake_command("lp", "touch '" + (bin / "lp.ran") + "'; exec sleep 30");
    int cancel[2];
    ASSERT_EQ(::pipe(cancel), 0);
    std::vector<std::string> heard;
    SpoolWatch watch;
    watch.cancel_fd = cancel[0];
    // May be called many times for one command, so a name is noted only when it changes. It
    // captures by reference; `heard` and `cancel` must outlive finish().
    watch.waiting = [&](std::string_view command, std::chrono::milliseconds left) {
        if (heard.empty() || heard.back() != command) heard.emplace_back(command);
        EXPECT_LE(left, std::chrono::seconds(10));
        // Asked to end once lp is surely running.
        if (std::filesystem::exists(bin / "lp.ran")) {
            // Each later call writes another byte until finish() reacts, which does no harm. The
            // result is taken only to quiet the compiler.
            [[maybe_unused]] const ssize_t n = ::write(cancel[1], "x", 1);
        }
    };
    SpoolPrinter p = printer();
    print_sample(p);

    EXPECT_EQ(p.finish(watch), "printing with lp was cancelled when the program was asked to end" +
                                   saved_in_test_folder(out / SAVED_NAME));
    ::close(cancel[0]);
    ::close(cancel[1]);
    expect_saved_copy(out / SAVED_NAME);
    EXPECT_EQ(p.unsaved_page(), "");
    EXPECT_EQ(heard, std::vector<std::string>{"lp"});
}

// The caller is left the page to show the user in some other way.
TEST_F(SpoolPrinterTest, SaysWhySavingFailedTooAndKeepsThePage) {
    // No command was made and the folder does not exist, so both ways out fail and the line must
    // carry both reasons.
    SpoolPrinter p(settings_saving_in(out / "gone"));
    print_sample(p);

    EXPECT_EQ(p.finish(),
              "no lp or lpr command was found; the report could not be saved in the "
              "test folder " +
                  (out / "gone") + " (No such file or directory)");
    EXPECT_EQ(p.unsaved_page(), sample_bytes());
}

// In an 8-bit locale the page the user reads (the saved copy, or the one kept for
// stderr) is in the locale's set; the spooler, whose text filter reads UTF-8, gets UTF-8.
TEST_F(SpoolPrinterTest, ThePageTheUserReadsIsInTheirSetAndTheSpoolerGetsUtf8) {
    // The printer is returned after the page was put in it, so the page must come along with the
    // object.
    const auto latin1_printer = [&](const std::string& directory) {
        SpoolSettings settings = settings_saving_in(directory);
        settings.charset = Charset::named("ISO-8859-1");
        SpoolPrinter p(settings);
        // Latin-1 has the e acute, as 0xE9, but no box corner, which becomes a plus sign. In UTF-8
        // they are C3 A9 and E2 95 94.
        p.put_line("Ren\x82 \xC9");  // code page 437: e acute and a box corner
        return p;
    };
    SpoolPrinter unsaved = latin1_printer(out / "gone");
    unsaved.finish();
    EXPECT_EQ(unsaved.unsaved_page(), "Ren\xE9 +\n");

    SpoolPrinter saved = latin1_printer(out.path());
    saved.finish();
    EXPECT_EQ(read_file(out / SAVED_NAME), "Ren\xE9 +\n");

    // Made only now, because the two printers above need a search that finds no spooler.
    fake_command("lp", "");
    SpoolPrinter spooled = latin1_printer(out.path());
    EXPECT_EQ(spooled.finish(), "");
    EXPECT_EQ(input_of("lp"), "Ren\xC3\xA9 \xE2\x95\x94\n");
}

}  // namespace
