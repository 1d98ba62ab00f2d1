// --plain on a real terminal (tmux), checked on every byte the terminal receives, and as
// when piped with a hostile terminfo entry; and Ctrl-C ending the program by the signal,
// so that a calling script stops too.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "run/expected_rows.h"
#include "support/compiled_entry.h"
#include "support/program_sandbox.h"
#include "support/temporary_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

// The command line that starts the program in `dir` with no printer spooler on PATH,
// once the file `go` exists.
std::string program_in(const std::string& dir, const std::string& args) {
    return "while [ ! -e '" + dir + "/go' ]; do sleep 0.05; done; cd '" + dir + "' && env PATH='" +
           dir + "/none' '" + TALIVORNEXA_BINARY + "' " + args;
}

// What the terminal received, with its line ends (CR LF) as the program writes them.
std::string recorded(const std::string& log) {
    std::ifstream in(log, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string lines;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' || i + 1 >= bytes.size() || bytes[i + 1] != '\n') lines += bytes[i];
    }
    return lines;
}

// A prompt as it stands when the program waits (its last row, blanks kept), and the
// reply typed to it.
using Step = std::pair<std::string, std::string>;

std::vector<Step> whole_run() {
    std::vector<Step> steps{{"Hello, what is your name? ", "Quill"}};
    // A reply off the scale first: the scale and the same statement come again.
    steps.push_back({asked(1, "").back(), "abc"});
    for (int i = 1; i <= STATEMENT_COUNT; ++i)
        steps.push_back({asked(i, "").back(), i % 10 == 0 ? "10" : "5"});
    steps.push_back({"Would you like a hard copy of the results (Y/N)? ", "n"});
    return steps;
}

std::string replies_of(const std::vector<Step>& steps) {
    std::string input;
    for (const Step& step : steps)
        input += step.second + "\n";
    return input;
}

TEST(PlainOption, OnATerminalTheRunGoesOutAsWhenPipedWithEachReplyEchoedOnce) {
    const std::vector<Step> steps = whole_run();
    ProgramSandbox sandbox;
    const ProgramOutcome piped = sandbox.run({}, replies_of(steps));
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(sandbox.run({"--plain"}, replies_of(steps)).out, piped.out);
    // A hostile entry for TERM changes nothing of it, though its `cup` would take strings.
    const CompiledEntry hostile(
        "talivornexa-hostile|cup taking strings,\n"
        "\tam, cup=\\E[%p1%s;%p2%sH,\n");
    ASSERT_TRUE(hostile.compiled());
    const RunOptions hostile_term{.environment = {hostile.setting(), "TERM=talivornexa-hostile"}};
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--plain"}}) {
        const ProgramOutcome outcome = sandbox.run(args, replies_of(steps), hostile_term);
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(outcome.out, piped.out);
    }

    const TemporaryFolder folder;
    const std::string log = folder.path / "terminal.log";
    TmuxSession pane(program_in(folder.path.string(), "--plain") + "; echo \"status=$?.\"");
    pane.record_output(log);
    std::ofstream{folder.path / "go"};

    // Each reply is typed once the terminal shows its prompt, as a person would; typed
    // ahead, the terminal would echo it before the prompt.
    std::size_t seen = 0;
    for (const Step& step : steps) {
        const std::string& prompt = step.first;
        ASSERT_TRUE(pane.wait_until([&](const std::string&) {
            const std::string so_far = recorded(log);
            return so_far.size() >= seen + prompt.size() && so_far.ends_with(prompt);
        })) << "waiting for: "
            << prompt << "\n"
            << pane.text();
        seen = recorded(log).size() + step.second.size() + 1;
        pane.type(step.second);
        pane.press("Enter");
    }
    ASSERT_TRUE(pane.wait_until([&](const std::string&) {
        return recorded(log).ends_with("status=0.\n");
    })) << pane.text();

    const std::string transcript = recorded(log);
    EXPECT_EQ(transcript.find('\x1b'), std::string::npos);
    EXPECT_NE(transcript.find("\nHello, what is your name? Quill\n"), std::string::npos);
    EXPECT_EQ(transcript, piped.out + "status=0.\n");
}

// The program run from a script's loop by bash, which stops the script when its command
// dies of Ctrl-C but goes on after one that merely exits 130. The shell around it only
// notes the Ctrl-C (a caught signal is default again in the commands it starts) and
// reports how the script ended.
TEST(CtrlC, EndsTheProgramByTheSignalSoACallingLoopStops) {
    for (const char* args : {"", "--plain"}) {
        SCOPED_TRACE(args);
        const TemporaryFolder folder;
        const std::string loop = "for round in 1 2; do " + program_in(folder.path.string(), args) +
                                 "; echo \"round $round: $?.\"; done";
        std::string quoted;
        for (const char c : loop)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        TmuxSession pane("trap : INT; bash -c '" + quoted + "'; echo \"script=$?.\"");
        std::ofstream{folder.path / "go"};
        ASSERT_TRUE(pane.wait_for("Hello, what is your name?")) << pane.text();
        pane.type("Ann");
        ASSERT_TRUE(pane.wait_for("Hello, what is your name? Ann")) << pane.text();
        pane.press("C-c");
        ASSERT_TRUE(pane.wait_until([](const std::string& text) {
            return text.find("script=") != std::string::npos ||
                   text.find("round 1") != std::string::npos;
        })) << pane.text();
        const std::string text = pane.text();
        EXPECT_NE(text.find("script=130."), std::string::npos) << text;
        EXPECT_EQ(text.find("round 1"), std::string::npos) << text;
    }
}

}  // namespace
