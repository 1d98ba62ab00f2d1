// The Windows program in a terminal through Wine's console (tmux, 80x25): a whole typed
// run checked cell by cell against the program's own in-memory console, and the console
// given back as it was found after Ctrl-C.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/cp437.h"
#include "content/statement_table.h"
#include "support/read_file.h"
#include "support/temporary_folder.h"
#include "support/typed_run.h"
#include "support/wine_console.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Wine starts in a second or two; a prompt comes up well within this of its reply.
constexpr milliseconds START_LIMIT{30000};
constexpr milliseconds PROMPT_LIMIT{10000};
constexpr int EXIT_INTERRUPTED = 130;
// The console's input mode flag that makes Ctrl-C a control event rather than a key.
constexpr unsigned long ENABLE_PROCESSED_INPUT = 0x1;

// Types one step of a typed run, its named keys pressed as tmux names them.
void type_step(const TmuxSession& pane, const std::string& step) {
    for (const std::string& part : key_parts(step)) {
        if (part == ENTER_KEY) {
            pane.press("Enter");
        } else if (const KeyRow* key = pressed_key(part)) {
            pane.press(key->name);
        } else if (part == REDRAW_KEY) {
            pane.press("C-l");
        } else {
            pane.type(part);
        }
    }
}

// Polls `ready` until it holds or `limit` runs out.
template <typename Ready>
bool poll(Ready ready, milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (ready()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(milliseconds(25));
    }
}

// The pane shows the screen cell by cell, with the cursor visible where the screen has it.
bool at_prompt(const TmuxSession& pane, const Screen& screen, std::string& wrong,
               bool color = true) {
    wrong = wine_pane_differs(pane.all_cells(), screen, color);
    if (!wrong.empty()) return false;
    const std::pair<int, int> cursor = pane.cursor();
    if (cursor != std::pair<int, int>{screen.row(), screen.col()} || !pane.cursor_visible()) {
        wrong = "cursor at " + testing::PrintToString(cursor) +
                (pane.cursor_visible() ? "" : ", hidden") + "; the screen has it at " +
                testing::PrintToString(std::pair<int, int>{screen.row(), screen.col()});
        return false;
    }
    return true;
}

// A file the pane's command writes last, once it is there in full.
std::optional<std::string> wait_for_file(const fs::path& path, milliseconds limit) {
    std::optional<std::string> text;
    poll(
        [&] {
            text = read_file(path);
            return text && !text->empty() && text->back() == '\n';
        },
        limit);
    return text;
}

// The shell in the pane runs `command` in `dir`, writes its exit status to the file
// "status" there and then waits, so that the program's last screen stays as it left it.
std::string in_folder(const fs::path& dir, const std::string& command) {
    return "cd '" + dir.string() + "' && " + command + "; echo $? > status; exec sleep 600";
}

TEST(WineConsole, WholeTypedRunShowsTheModelScreenCellByCell) {
    // F1 among the keys: VK_F1 from the console shows the scale and keeps the reply.
    const std::vector<std::string> keys = whole_run_keys();
    const std::vector<Screen> screens = model_screens(keys);
    const std::vector<Screen> title = model_title_frames();
    ASSERT_EQ(title.size(), 7u);
    const TemporaryFolder folder;
    // Everything Wine's console sends the terminal is kept, from before the program starts.
    const fs::path sent = folder.path / "sent";
    TmuxSession pane(in_folder(folder.path, "while [ ! -e sent ]; do sleep 0.05; done; " +
                                                wine_command({TALIVORNEXA_WINDOWS_EXE})),
                     wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
    pane.record_output(sent.string());

    // The title steps through its colours in order, each frame exactly the model's, with
    // the cursor hidden. The cursor is read after the cells: a frame drawn means the cursor
    // was hidden before it; only the last look may catch it on its way to the prompt.
    std::vector<std::size_t> seen;
    std::vector<std::size_t> cursor_shown_at;  // the looks at the title with the cursor on
    std::size_t looks = 0;
    std::string wrong;
    const bool named = poll(
        [&] {
            const auto cells = pane.all_cells();
            const bool visible = pane.cursor_visible();
            for (std::size_t k = 0; k < title.size(); ++k) {
                if (!wine_pane_differs(cells, title[k]).empty()) continue;
                if (seen.empty() || seen.back() != k) seen.push_back(k);
                if (visible) cursor_shown_at.push_back(looks);
                ++looks;
                return false;
            }
            return at_prompt(pane, screens[0], wrong);
        },
        START_LIMIT);
    ASSERT_TRUE(named) << wrong << "\n" << pane.text();
    ASSERT_GE(seen.size(), 3u) << "title frames seen: " << testing::PrintToString(seen);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end())) << testing::PrintToString(seen);
    EXPECT_EQ(seen.back(), title.size() - 1);
    if (!cursor_shown_at.empty() && cursor_shown_at.back() == looks - 1) cursor_shown_at.pop_back();
    EXPECT_TRUE(cursor_shown_at.empty())
        << "the cursor shows at looks " << testing::PrintToString(cursor_shown_at) << " of "
        << looks << " at the title";
    // Wine's console shows the cursor after each change it draws while the cursor is on:
    // none may come before the name prompt, so no cell of the title was written under it.
    const std::string drawn = read_file(sent).value_or("");
    const std::size_t prompt = drawn.find("what is your name?");
    ASSERT_NE(prompt, std::string::npos) << "the terminal was sent no name prompt";
    EXPECT_EQ(drawn.substr(0, prompt).find("\x1b[?25h"), std::string::npos)
        << "the cursor was shown while the title was drawn";

    // Every prompt, the scrolled statements and the results among them.
    for (std::size_t k = 0; k < keys.size(); ++k) {
        if (k > 0) {
            ASSERT_TRUE(poll([&] { return at_prompt(pane, screens[k], wrong); }, PROMPT_LIMIT))
                << "prompt " << k << " (for '" << printable(keys[k]) << "'): " << wrong << "\n"
                << pane.text();
        }
        type_step(pane, keys[k]);
    }

    // The closing screen stays as the program left it.
    const std::optional<std::string> status = wait_for_file(folder.path / "status", PROMPT_LIMIT);
    ASSERT_TRUE(status) << pane.text();
    EXPECT_EQ(*status, "0\n");
    EXPECT_EQ(wine_pane_differs(pane.all_cells(), screens.back()), "") << pane.text();
    EXPECT_TRUE(pane.cursor_visible());
}

// Typed at a console with the output going to a file, the file gets the lines the Linux
// program writes when typed at a terminal with its output going to a file.
TEST(WineConsole, TypedRunIntoAFileWritesWhatLinuxWrites) {
    const std::vector<std::string>& replies = whole_run_replies();
    const auto typed_into_file = [&](const std::string& command) {
        const TemporaryFolder folder;
        TmuxSession pane(in_folder(folder.path, command + " > transcript"),
                         wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
        for (const std::string& reply : replies) {
            pane.type(reply);
            pane.press("Enter");
        }
        const std::optional<std::string> status =
            wait_for_file(folder.path / "status", START_LIMIT);
        EXPECT_EQ(status, "0\n") << command << "\n" << pane.text();
        return read_file(folder.path / "transcript").value_or("");
    };
    const std::string on_windows = typed_into_file(wine_command({TALIVORNEXA_WINDOWS_EXE}));
    const std::string on_linux = typed_into_file("env PATH=/nonexistent '" TALIVORNEXA_BINARY "'");
    ASSERT_NE(on_linux.find("Thank you for using"), std::string::npos) << on_linux;
    EXPECT_EQ(on_windows, on_linux);
}

// Typed at a console with standard output going to a reader that holds it and never reads
// (its pipe full before the program comes): once the console is given back, the program
// waits to write the lines, and the first Ctrl-C ends that wait and the run by it.
TEST(WineConsole, CtrlCEndsTheWaitForAReaderThatStopped) {
    const TemporaryFolder folder;
    const std::string fifo = (folder.path / "lines").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    {
        const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const std::string block(4096, 'x');
        while (filler >= 0 && write(filler, block.data(), block.size()) > 0) {
        }
        close(filler);
    }
    TmuxSession pane(in_folder(folder.path, wine_command({TALIVORNEXA_WINDOWS_EXE}) + " > lines"),
                     wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
    for (const std::string& reply : whole_run_replies()) {
        pane.type(reply);
        pane.press("Enter");
    }
    ASSERT_TRUE(pane.wait_for("Thank you for using", START_LIMIT)) << pane.text();
    ASSERT_TRUE(poll([&] { return pane.cursor_visible(); }, PROMPT_LIMIT)) << "not given back";
    std::this_thread::sleep_for(seconds(2));
    ASSERT_FALSE(read_file(folder.path / "status")) << "ended before the lines were written";
    pane.press("C-c");
    EXPECT_EQ(wait_for_file(folder.path / "status", PROMPT_LIMIT),
              std::to_string(EXIT_INTERRUPTED) + "\n")
        << pane.text();
    close(reader);
}

// Windows' own line editing at a prompt: Backspace takes back a character and Esc the
// whole line, which is then typed again.
TEST(WineConsole, BackspaceAndEscEditTheReply) {
    const std::vector<std::string>& replies = whole_run_replies();
    const std::vector<Screen> screens = model_screens(typed_replies(replies));
    const TemporaryFolder folder;
    TmuxSession pane(in_folder(folder.path, wine_command({TALIVORNEXA_WINDOWS_EXE})),
                     wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
    std::string wrong;
    ASSERT_TRUE(poll([&] { return at_prompt(pane, screens[0], wrong); }, START_LIMIT)) << wrong;
    const int prompt_col = screens[0].col();
    // The prompt, up to the cursor: "...name? ".
    const std::string prompt =
        cp437::to_utf8(screens[0].row_text(1)).substr(0, static_cast<std::size_t>(prompt_col - 1));
    const auto cursor_at = [&](int col) {
        return poll([&] { return pane.cursor() == std::pair<int, int>{1, col}; }, PROMPT_LIMIT);
    };
    pane.type("Bob Smith");
    ASSERT_TRUE(cursor_at(prompt_col + 9)) << pane.text();
    pane.press("BSpace");
    ASSERT_TRUE(cursor_at(prompt_col + 8)) << pane.text();
    EXPECT_EQ(text_row(pane.text(), 1), prompt + "Bob Smit");
    pane.press("Escape");
    ASSERT_TRUE(cursor_at(prompt_col)) << pane.text();
    EXPECT_EQ(text_row(pane.text(), 1) + " ", prompt);
    pane.type(replies[0]);
    pane.press("Enter");
    EXPECT_TRUE(poll([&] { return at_prompt(pane, screens[1], wrong); }, PROMPT_LIMIT))
        << wrong << "\n"
        << pane.text();
}

// With NO_COLOR the screen is drawn in the window's own colours, its text as ever.
TEST(WineConsole, NoColorDrawsInTheWindowsOwnColours) {
    const std::vector<std::string>& replies = whole_run_replies();
    const std::vector<Screen> screens = model_screens(typed_replies(replies));
    const TemporaryFolder folder;
    TmuxSession::Options options = wine_pane_options(TALIVORNEXA_WINE_SETTINGS);
    options.env.emplace_back("NO_COLOR", "1");
    TmuxSession pane(in_folder(folder.path, wine_command({TALIVORNEXA_WINDOWS_EXE})), options);
    std::string wrong;
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(poll([&] { return at_prompt(pane, screens[k], wrong, false); }, START_LIMIT))
            << "prompt " << k << ": " << wrong << "\n"
            << pane.text();
        pane.type(replies[k]);
        pane.press("Enter");
    }
}

// The console's state as the probe reports it before the program and after it.
struct ProbeReport {
    std::string before;
    std::string after;
    std::string status;
    // Each input mode the console had while the program ran.
    std::vector<unsigned long> input_modes;
    // Where the window was in the buffer once the program had ended, and its rows' text.
    int window_top = -1;
    std::vector<std::string> window_rows;
};

ProbeReport parse_report(const std::string& text) {
    ProbeReport report;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string value = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "before") report.before = value;
        if (key == "after") report.after = value;
        if (key == "status") report.status = value;
        if (key == "window") report.window_top = std::stoi(value);
        if (key == "row") report.window_rows.push_back(value);
        if (key == "input-modes") {
            std::istringstream modes(value);
            for (std::string mode; modes >> mode;)
                report.input_modes.push_back(std::stoul(mode, nullptr, 16));
        }
    }
    return report;
}

// Where the run is when Ctrl-C comes: on the title, or at the prompt after this many of
// the whole run's replies, with some keys typed there without Enter.
struct Moment {
    const char* name;
    int replies;  // -1: the title
    std::string half_typed;
};

void PrintTo(const Moment& moment, std::ostream* out) {
    *out << moment.name;
}

class CtrlC : public testing::TestWithParam<Moment> {};

// Ctrl-C ends the run with the status of an interrupted program, and the console has the
// modes, colours and cursor the probe gave it before the program started, whatever the
// program had set at the time: the title hides the cursor, a prompt shows it.
TEST_P(CtrlC, GivesTheConsoleBackAsItWasFound) {
    const Moment& moment = GetParam();
    const std::vector<std::string>& replies = whole_run_replies();
    const TemporaryFolder folder;
    TmuxSession pane(in_folder(folder.path, wine_command({TALIVORNEXA_CONSOLE_PROBE, "report",
                                                          TALIVORNEXA_WINDOWS_EXE})),
                     wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
    ASSERT_TRUE(pane.wait_for("CREATED BY: KESTRAVOLINDE", START_LIMIT)) << pane.text();
    if (moment.replies >= 0) {
        const std::vector<Screen> screens = model_screens(typed_replies(replies));
        const auto count = static_cast<std::size_t>(moment.replies);
        std::string wrong;
        for (std::size_t k = 0; k <= count; ++k) {
            ASSERT_TRUE(poll([&] { return at_prompt(pane, screens[k], wrong); }, START_LIMIT))
                << wrong << "\n"
                << pane.text();
            if (k < count) {
                pane.type(replies[k]);
                pane.press("Enter");
            }
        }
        pane.type(moment.half_typed);
        const std::pair<int, int> echoed{
            screens[count].row(),
            screens[count].col() + static_cast<int>(moment.half_typed.size())};
        ASSERT_TRUE(poll([&] { return pane.cursor() == echoed; }, PROMPT_LIMIT)) << pane.text();
    }
    pane.press("C-c");

    const std::optional<std::string> report = wait_for_file(folder.path / "report", START_LIMIT);
    ASSERT_TRUE(report) << pane.text();
    const ProbeReport probe = parse_report(*report);
    EXPECT_NE(probe.before, "no console");
    EXPECT_EQ(probe.after, probe.before);
    EXPECT_EQ(probe.status, std::to_string(EXIT_INTERRUPTED));
    // Ctrl-C stays the console's all along, so that it ends the run wherever it is, not
    // only where a key is read.
    ASSERT_FALSE(probe.input_modes.empty());
    for (unsigned long mode : probe.input_modes)
        EXPECT_NE(mode & ENABLE_PROCESSED_INPUT, 0u) << "input mode 0x" << std::hex << mode;
    EXPECT_EQ(wait_for_file(folder.path / "status", START_LIMIT), "0\n");
    EXPECT_TRUE(pane.cursor_visible());
}

INSTANTIATE_TEST_SUITE_P(Moments, CtrlC,
                         testing::Values(Moment{"DuringTheTitle", -1, ""},
                                         Moment{"AtTheNamePrompt", 0, ""},
                                         Moment{"WithAReplyHalfTyped", 1, "7"}),
                         [](const testing::TestParamInfo<Moment>& info) {
                             return std::string(info.param.name);
                         });

// Key events as a terminal emulator or a paste leaves them, with a repeat count of 0,
// and the edits of the right Ctrl key, waiting on the console's input when the program
// starts: the name they leave is the one typed, and the run goes on from it.
TEST(WineConsole, KeysWithoutARepeatCountAndTheRightCtrlKeyEdit) {
    constexpr unsigned RIGHT_CTRL = 0x4;
    const std::vector<std::string>& replies = whole_run_replies();
    const std::vector<Screen> screens = model_screens(typed_replies(replies));
    std::ostringstream events;
    events << std::hex;
    const auto press = [&](unsigned vk, unsigned ch, unsigned state = 0, unsigned repeat = 0) {
        events << (events.tellp() > 0 ? "," : "") << vk << "." << ch << "." << state << "."
               << repeat;
    };
    const auto type = [&](std::string_view text) {
        for (const char ch : text)
            press(static_cast<unsigned>(std::toupper(static_cast<unsigned char>(ch))),
                  static_cast<unsigned char>(ch));
    };
    type("Zed");
    press('U', 0x15, RIGHT_CTRL, 1);
    type(replies[0] + " Lee");
    press(0x08, 0x7F, RIGHT_CTRL, 1);  // Backspace
    type("Bo");
    press('W', 0x17, RIGHT_CTRL, 1);
    press(0x0D, '\r');

    const TemporaryFolder folder;
    TmuxSession pane(
        in_folder(folder.path, wine_command({TALIVORNEXA_CONSOLE_PROBE, "report",
                                             "keys=" + events.str(), TALIVORNEXA_WINDOWS_EXE})),
        wine_pane_options(TALIVORNEXA_WINE_SETTINGS));
    std::string wrong;
    EXPECT_TRUE(poll([&] { return at_prompt(pane, screens[1], wrong); }, START_LIMIT))
        << wrong << "\n"
        << pane.text();
    pane.press("C-c");
    const std::optional<std::string> report = wait_for_file(folder.path / "report", START_LIMIT);
    ASSERT_TRUE(report) << pane.text();
    EXPECT_EQ(parse_report(*report).status, std::to_string(EXIT_INTERRUPTED));
}

// The console the program starts on already holds text: the lines another program left,
// and in a buffer taller than the window, the window scrolled down to them. All of the
// window is blanked, larger than the screen as it is, and the screen drawn in its top
// left, as the console itself holds it once the program is over (Wine's drawing of a
// scrolled window on a terminal is not to be relied on).
TEST(WineConsole, AWindowFullOfTextIsBlankedAndDrawnWhereItIs) {
    constexpr int WINDOW_ROWS = 30;
    struct Case {
        const char* what;
        const char* lines;
        const char* buffer_rows;  // "": the window's own
    };
    const Case cases[] = {
        {"the window full of text", "40", ""},
        {"the window scrolled down a taller buffer", "40", "100"},
    };
    const std::vector<std::string>& replies = whole_run_replies();
    const std::vector<Screen> screens = model_screens(typed_replies(replies));
    const std::string first_statement(statement_entry(1).statement_text);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryFolder folder;
        std::vector<std::string> probe{TALIVORNEXA_CONSOLE_PROBE, "report", c.lines};
        if (*c.buffer_rows != '\0') probe.emplace_back(c.buffer_rows);
        probe.emplace_back(TALIVORNEXA_WINDOWS_EXE);
        TmuxSession::Options options = wine_pane_options(TALIVORNEXA_WINE_SETTINGS);
        options.cols = 100;
        options.rows = WINDOW_ROWS;
        TmuxSession pane(in_folder(folder.path, wine_command(probe)), options);
        ASSERT_TRUE(pane.wait_for("what is your name?", START_LIMIT)) << pane.text();
        pane.type(replies[0]);
        pane.press("Enter");
        ASSERT_TRUE(pane.wait_for(first_statement, START_LIMIT)) << pane.text();
        pane.press("C-c");

        const std::optional<std::string> report =
            wait_for_file(folder.path / "report", START_LIMIT);
        ASSERT_TRUE(report) << pane.text();
        const ProbeReport probe_report = parse_report(*report);
        EXPECT_EQ(probe_report.status, std::to_string(EXIT_INTERRUPTED));
        if (*c.buffer_rows != '\0') {
            EXPECT_GT(probe_report.window_top, 0) << "the window was at the buffer's top";
        }
        ASSERT_EQ(probe_report.window_rows.size(), static_cast<std::size_t>(WINDOW_ROWS))
            << *report;
        for (int r = 1; r <= WINDOW_ROWS; ++r) {
            // As the probe reads it: ASCII, and '?' for any other character.
            std::string want;
            if (r <= SCREEN_ROWS) {
                for (const unsigned char ch : screens[1].row_text(r))
                    want += ch < 0x80 ? static_cast<char>(ch) : '?';
                want.erase(want.find_last_not_of(' ') + 1);
            }
            EXPECT_EQ(probe_report.window_rows[static_cast<std::size_t>(r - 1)], want)
                << "window row " << r;
        }
    }
}

}  // namespace
