// The built program on a complete scripted run cut short after every line in turn.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Long enough for any run; a program that waits for more input is killed by it.
constexpr unsigned WATCHDOG_SECONDS = 20;

struct Outcome {
    bool exited = false;
    int status = -1;
    std::string out;
    std::string err;
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the program in plain mode on `input`, with its working folder empty and PATH
// naming an empty folder, so that no spooler is found and nothing is printed.
class CutRuns : public testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "talivornexa-cut-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        fs::create_directory(dir_ / "cwd");
        fs::create_directory(dir_ / "empty-path");
    }
    void TearDown() override { fs::remove_all(dir_); }

    Outcome run(const std::string& input) {
        std::ofstream(dir_ / "input", std::ios::binary) << input;
        const pid_t pid = fork();
        if (pid == 0) exec_program();
        int wait_status = 0;
        waitpid(pid, &wait_status, 0);
        Outcome outcome;
        outcome.exited = WIFEXITED(wait_status);
        outcome.status = outcome.exited ? WEXITSTATUS(wait_status) : -1;
        outcome.out = read_file(dir_ / "stdout");
        outcome.err = read_file(dir_ / "stderr");
        return outcome;
    }

    bool working_folder_empty() const { return fs::is_empty(dir_ / "cwd"); }

  private:
    [[noreturn]] void exec_program() {
        const int in = open((dir_ / "input").c_str(), O_RDONLY);
        const int out = open((dir_ / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open((dir_ / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0 || chdir((dir_ / "cwd").c_str()) != 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        alarm(WATCHDOG_SECONDS);
        const std::string path = "PATH=" + (dir_ / "empty-path").string();
        char* argv[] = {const_cast<char*>(TALIVORNEXA_BINARY), nullptr};
        char* envp[] = {const_cast<char*>(path.c_str()), nullptr};
        execve(TALIVORNEXA_BINARY, argv, envp);
        _exit(127);
    }

    fs::path dir_;
};

const std::string INPUT_ENDED =
    "talivornexa: the input ended before the questionnaire was finished\n";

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

TEST_F(CutRuns, InputEndingAfterAnyLineEndsTheRunWithStatus1AndOneLine) {
    const std::vector<std::string> lines = whole_script();
    std::vector<Outcome> cut;
    for (std::size_t k = 0; k <= lines.size(); ++k)
        cut.push_back(run(first_lines(lines, k)));
    const Outcome& whole = cut.back();
    ASSERT_TRUE(whole.exited);
    EXPECT_EQ(whole.status, 0);
    EXPECT_EQ(whole.err, "");

    std::size_t shown_before = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        SCOPED_TRACE("input cut after " + std::to_string(k) + " lines");
        ASSERT_TRUE(cut[k].exited) << "the program did not end by itself";
        EXPECT_EQ(cut[k].status, 1);
        EXPECT_EQ(cut[k].err, INPUT_ENDED);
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
        const Outcome unended = run(first_lines(lines, k) + lines[k]);
        EXPECT_EQ(unended.status, cut[k + 1].status);
        EXPECT_EQ(unended.err, cut[k + 1].err);
        EXPECT_EQ(unended.out, cut[k + 1].out);
    }
    EXPECT_TRUE(working_folder_empty());
}

}  // namespace
