// The built program on a complete scripted run cut short after every line in turn.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_sandbox.h"

namespace {

namespace fs = std::filesystem;

// Every kind of prompt: the name, replies off the scale and not numbers at all, empty
// replies, a revisit with a refused number and a refused 99, and the hard-copy
// question answered wrongly first.
std::vector<std::string> whole_script() {
    std::vector<std::string> lines{"Alex", "abc", "8", "7", "5", "99", "5", "2", "99", "0", "5"};
    const char* scale[] = {"10", "7", "5", "3", "0", ""};
    for (int i = 4; i <= 100; ++i)
        lines.push_back(scale[i % 6]);
    lines.push_back("maybe");
    lines.push_back("n");
    return lines;
}

std::string first_lines(const std::vector<std::string>& lines, std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += lines[i] + "\n";
    return text;
}

TEST(CutRuns, InputEndingAfterAnyLineEndsTheRunWithStatus1AndOneLine) {
    ProgramSandbox sandbox;
    const auto run = [&sandbox](const std::string& input) { return sandbox.run({}, input); };
    const std::vector<std::string> lines = whole_script();
    std::vector<ProgramOutcome> cut;
    for (std::size_t k = 0; k <= lines.size(); ++k)
        cut.push_back(run(first_lines(lines, k)));
    const ProgramOutcome& whole = cut.back();
    ASSERT_TRUE(whole.exited);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");

    std::size_t shown_before = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE("input cut after " + std::to_string(k) + " lines");
        ASSERT_TRUE(cut[k].exited) << "the program did not end by itself";
        EXPECT_EQ(cut[k].status, 1);
        EXPECT_EQ(cut[k].err, INPUT_ENDED_LINE);
        // What the whole run showed up to the prompt that found no reply, which ends in
        // its blank, then the line end that closes the last row.
        ASSERT_GE(cut[k].out.size(), 2u);
        const std::string shown = cut[k].out.substr(0, cut[k].out.size() - 1);
        EXPECT_EQ(cut[k].out.back(), '\n');
        EXPECT_EQ(shown.back(), ' ');
        EXPECT_TRUE(whole.out.starts_with(shown));
        EXPECT_GT(shown.size(), shown_before);
        shown_before = shown.size();

        // A last line without its line end still counts as a reply.
        if (lines[k].empty()) continue;
        const ProgramOutcome unended = run(first_lines(lines, k) + lines[k]);
        EXPECT_EQ(unended.status, cut[k + 1].status);
        EXPECT_EQ(unended.err, cut[k + 1].err);
        EXPECT_EQ(unended.out, cut[k + 1].out);
    }
    EXPECT_TRUE(fs::is_empty(sandbox.working_folder()));
}

}  // namespace
