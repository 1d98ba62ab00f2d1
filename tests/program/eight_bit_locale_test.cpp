// Scripted runs in 8-bit and multibyte locales: the name is read in the locale's set, the
// transcript and the saved copy are written in it, and the spooler still gets UTF-8.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/expected_rows.h"
#include "support/locale_installed.h"
#include "support/program_sandbox.h"
#include "support/terminal_check.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LOCALE = "en_US.ISO-8859-1";

// The name typed, every statement left at 0, and a hard copy asked for.
std::string input(const std::string& name) {
    return name + "\n" + std::string(STATEMENT_COUNT, '\n') + "y\n";
}

// The title box's top line in a set without box characters.
std::string ascii_box_top() {
    std::string line = "\n";
    line.append(20, ' ').append("+").append(39, '=').append("+\n");
    return line;
}

// A run in a locale, its name typed in the locale's set.
class LocaleRun {
  protected:
    ProgramOutcome run(const char* locale, const std::string& name) {
        RunOptions options;
        options.environment = {std::string("LANG=") + locale};
        return sandbox_.run({}, input(name), options);
    }

    std::string saved_report() const {
        const std::vector<fs::path> saved = saved_reports(sandbox_.working_folder());
        return saved.empty() ? "(none saved)" : read_file(saved.front()).value_or("");
    }

    ProgramSandbox sandbox_;
};

class EightBitLocale : public testing::Test, protected LocaleRun {
  protected:
    void SetUp() override {
        if (!locale_installed(LOCALE))
            GTEST_SKIP() << LOCALE << " is not installed; scripts/deps.sh test makes it";
    }

    ProgramOutcome run() { return LocaleRun::run(LOCALE, "Ren\xE9"); }
};

TEST_F(EightBitLocale, TheTranscriptAndTheSavedCopyAreInLatin1) {
    const ProgramOutcome outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_NE(out.find("\nHello Ren\xE9, nice to see you."), std::string::npos) << out;
    EXPECT_NE(out.find(RESULTS_HEADER + "Ren\xE9\n"), std::string::npos);
    std::string box_title = "\n";
    box_title.append(20, ' ').append("|              TALIVORNEXA").append(14, ' ').append("|\n");
    EXPECT_NE(out.find(ascii_box_top()), std::string::npos) << out.substr(0, 1000);
    EXPECT_NE(out.find(box_title), std::string::npos) << out.substr(0, 1000);
    EXPECT_EQ(high_controls(out), "");
    EXPECT_NE(saved_report().find(RESULTS_HEADER + "Ren\xE9\n"), std::string::npos)
        << saved_report();
}

TEST_F(EightBitLocale, TheSpoolerGetsUtf8) {
    const fs::path lp = sandbox_.command_folder() / "lp";
    std::ofstream(lp) << "#!/bin/sh\n/bin/cat > '" << lp.string() << ".input'\n";
    fs::permissions(lp, fs::perms::owner_all);
    const ProgramOutcome outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string page = read_file(lp.string() + ".input").value_or("(nothing printed)");
    EXPECT_NE(page.find(RESULTS_HEADER + "Ren\xC3\xA9\n"), std::string::npos) << page;
}

struct TypedName {
    const char* locale;
    std::string typed;
    std::string shown;  // in code page 437, as in the set it is shown in
};

// Sets where 0x80-0x9F are letters (CP1252), or bytes of letters (GB18030): each typed
// character that code page 437 lacks is one '?', and nothing after it is lost.
class LettersWhereC1ControlsAre : public testing::TestWithParam<TypedName>, protected LocaleRun {
  protected:
    void SetUp() override {
        if (!locale_installed(GetParam().locale))
            GTEST_SKIP() << GetParam().locale << " is not installed; scripts/deps.sh test makes it";
    }
};

TEST_P(LettersWhereC1ControlsAre, TheGreetingTheResultsAndTheSavedCopyAgree) {
    const TypedName& name = GetParam();
    const ProgramOutcome outcome = run(name.locale, name.typed);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\nHello " + name.shown + ", nice to see you."), std::string::npos)
        << outcome.out.substr(0, 2000);
    EXPECT_NE(outcome.out.find(RESULTS_HEADER + name.shown + "\n"), std::string::npos);
    EXPECT_NE(saved_report().find(RESULTS_HEADER + name.shown + "\n"), std::string::npos)
        << saved_report();
}

// Code page 437's letters at 0x80-0x9F are kept: no terminal sees them.
INSTANTIATE_TEST_SUITE_P(Sets, LettersWhereC1ControlsAre,
                         testing::Values(TypedName{"en_US.CP1252",
                                                   "Bo\x9E"
                                                   "ena \x9BJo",
                                                   "Bo?ena ?Jo"},
                                         TypedName{"zh_CN.GB18030", "\xFD\x8F Wei", "? Wei"},
                                         TypedName{"en_US.IBM437", "Zo\x89 \x99\x80\x82\x9C",
                                                   "Zo\x89 \x99\x80\x82\x9C"}));

// A set iconv cannot convert, from glibc's charmap: its letters are its own bytes, those
// at 0x80-0x9F too where no terminal reads them; what it lacks (the box, a letter code
// page 437 lacks) is a look-alike or '?', and no byte is one it leaves out.
TEST(SetIconvLacks, IsWrittenInItsOwnBytesFromItsCharmap) {
    const char* locale = "en_US.NEXTSTEP";
    if (!locale_installed(locale))
        GTEST_SKIP() << locale << " is not installed; scripts/deps.sh test makes it";
    ProgramSandbox sandbox;
    RunOptions options;
    options.environment = {std::string("LANG=") + locale};
    // é, Ä, Ö, £ and Á in NEXTSTEP.
    const std::string name = "Ren\xDD \x85\x96\xA3 \x82";
    const std::string shown = "Ren\xDD \x85\x96\xA3 ?";
    const ProgramOutcome outcome = sandbox.run({}, input(name), options);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("\nHello " + shown + ", nice to see you."), std::string::npos)
        << outcome.out.substr(0, 2000);
    EXPECT_NE(outcome.out.find(ascii_box_top()), std::string::npos) << outcome.out.substr(0, 1000);
    const auto undefined = [](char c) { return c == '\xFE' || c == '\xFF'; };
    EXPECT_EQ(std::count_if(outcome.out.begin(), outcome.out.end(), undefined), 0);
    EXPECT_EQ(outcome.out.find("\xE2\x95"), std::string::npos) << "a box line in UTF-8";
    const std::vector<fs::path> saved = saved_reports(sandbox.working_folder());
    ASSERT_EQ(saved.size(), 1u);
    const std::string page = read_file(saved.front()).value_or("");
    EXPECT_NE(page.find(RESULTS_HEADER + shown + "\n"), std::string::npos) << page;
    EXPECT_EQ(std::count_if(page.begin(), page.end(), undefined), 0);
}

}  // namespace
