/*
 * Checks two naming jobs of the spool code: finding a program along a search path, and naming the
 * file a report is saved to. The tests build real files in temporary folders and change the
 * current folder, PATH and TZ, which belong to the whole process and so must be put back.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "console/posix/spool/fallback_file.h"
#include "console/posix/spool/path_search.h"
#include "console/posix/spool/test_support.h"

namespace {

TEST(SpoolPathSearch, FindsTheFirstExecutableFileOfThatName) {
    TempDir dir;
    for (const char* sub : {"a", "b", "c", "d"})
        ::mkdir((dir / sub).c_str(), 0755);
    write_file(dir / "a/lp", "", 0644);     // not executable
    ::mkdir((dir / "b/lp").c_str(), 0755);  // a folder
    write_file(dir / "c/lp", "", 0755);
    write_file(dir / "d/lp", "", 0755);
    const std::string all = (dir / "a") + ":" + (dir / "b") + ":" + (dir / "c") + ":" + (dir / "d");

    // a/lp lacks the execute bit and b/lp is a folder though it has that bit, so both are passed
    // over and c comes before d.
    EXPECT_EQ(find_program("lp", all), dir / "c/lp");
    // The order of the entries decides, not that of the folder names.
    EXPECT_EQ(find_program("lp", (dir / "d") + ":" + (dir / "c")), dir / "d/lp");
    EXPECT_EQ(find_program("lpr", all), std::nullopt);
    EXPECT_EQ(find_program("lp", (dir / "a") + ":" + (dir / "b")), std::nullopt);
}

TEST(SpoolPathSearch, AnEmptyEntryIsTheCurrentFolder) {
    TempDir dir;
    write_file(dir / "lp", "", 0755);
    const std::string here = std::filesystem::current_path();
    ASSERT_EQ(::chdir(dir.path().c_str()), 0);
    // The results are collected first and compared after the folder is changed back, so a failed
    // comparison cannot leave the process elsewhere.
    const auto leading = find_program("lp", ":/nonexistent");
    const auto inner = find_program("lp", "/nonexistent::/nonexistent");
    const auto trailing = find_program("lp", "/nonexistent:");
    ASSERT_EQ(::chdir(here.c_str()), 0);

    EXPECT_EQ(leading, "./lp");
    EXPECT_EQ(inner, "./lp");
    EXPECT_EQ(trailing, "./lp");
}

TEST(SpoolPathSearch, WithoutPathTheSystemDefaultIsSearched) {
    const ScopedEnv path("PATH", std::nullopt);
    EXPECT_EQ(environment_search_path(), "/bin:/usr/bin");
}

TEST(SpoolFallbackFile, NamesCarryTheLocalTimeAndTheChoice) {
    struct Case {
        const char* tz;
        std::time_t when;
        int choice;
        const char* name;
    };
    // 1709251199 is 23:59:59 UTC on 29 February 2024; EST5 is five hours behind, hence 185959.
    // Choice 1 adds no suffix, while 2 adds "-2".
    const Case cases[] = {
        {"UTC0", 1709251199, 1, "talivornexa-report-20240229-235959.txt"},
        {"UTC0", 1709251199, 2, "talivornexa-report-20240229-235959-2.txt"},
        {"UTC0", 0, 12, "talivornexa-report-19700101-000000-12.txt"},
        {"EST5", 1709251199, 1, "talivornexa-report-20240229-185959.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set anew in each round and put back at its end, so one case's zone does not reach the
        // next.
        const ScopedEnv tz("TZ", c.tz);
        EXPECT_EQ(report_file_name(c.when, c.choice), c.name);
    }
}

}  // namespace
