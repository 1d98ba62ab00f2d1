// A scripted run in a Latin-1 locale: the name is read in Latin-1, the transcript and
// the saved copy are written in it, and the spooler still gets UTF-8.

#include <locale.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/expected_rows.h"
#include "support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* LOCALE = "en_US.ISO-8859-1";

bool locale_installed() {
    const locale_t locale = newlocale(LC_CTYPE_MASK, LOCALE, locale_t{});
    if (locale == locale_t{}) return false;
    freelocale(locale);
    return true;
}

// The name typed in Latin-1, every statement left at 0, and a hard copy asked for.
const std::string INPUT = "Ren\xE9\n" + std::string(STATEMENT_COUNT, '\n') + "y\n";

class EightBitLocale : public testing::Test {
  protected:
    void SetUp() override {
        if (!locale_installed())
            GTEST_SKIP() << LOCALE << " is not installed; scripts/deps.sh test makes it";
    }

    ProgramOutcome run() {
        RunOptions options;
        options.environment = {std::string("LANG=") + LOCALE};
        return sandbox_.run({}, INPUT, options);
    }

    std::string saved_report() const {
        for (const auto& entry : fs::directory_iterator(sandbox_.working_folder())) {
            if (entry.path().filename().string().starts_with("talivornexa-report-"))
                return read_file(entry.path()).value_or("");
        }
        return "(none saved)";
    }

    ProgramSandbox sandbox_;
};

bool has_high_control(const std::string& bytes) {
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x80 && byte < 0xA0) return true;
    }
    return false;
}

TEST_F(EightBitLocale, TheTranscriptAndTheSavedCopyAreInLatin1) {
    const ProgramOutcome outcome = run();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string& out = outcome.out;
    EXPECT_NE(out.find("\nHello Ren\xE9, nice to see you."), std::string::npos) << out;
    EXPECT_NE(out.find(RESULTS_HEADER + "Ren\xE9\n"), std::string::npos);
    const std::string box_top = "\n" + std::string(20, ' ') + "+" + std::string(39, '=') + "+\n";
    const std::string box_title =
        "\n" + std::string(20, ' ') + "|              TALIVORNEXA" + std::string(14, ' ') + "|\n";
    EXPECT_NE(out.find(box_top), std::string::npos) << out.substr(0, 1000);
    EXPECT_NE(out.find(box_title), std::string::npos) << out.substr(0, 1000);
    EXPECT_FALSE(has_high_control(out));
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

}  // namespace
