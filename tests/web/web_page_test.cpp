// The web page in real browsers (headless Firefox ESR and Chromium, driven by drive.mjs)
// against the program's own screens and the Linux program's transcript and page.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/cp437.h"
#include "console/plain_display.h"
#include "content/value_category.h"
#include "support/json_string.h"
#include "support/node_script.h"
#include "support/program_sandbox.h"
#include "support/read_file.h"
#include "support/scoped_env.h"
#include "support/string_sink.h"
#include "support/temporary_folder.h"
#include "support/typed_run.h"

namespace {

namespace fs = std::filesystem;

// The PC's 16 text colours as a VGA shows them.
constexpr std::array<int, 16> PC_RGB = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                        0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                        0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
constexpr int CELL_WIDTH = 9;

struct Browser {
    std::string name;        // as the test is named
    std::string puppeteer;   // as puppeteer calls it
    std::string executable;  // Debian's
};

void PrintTo(const Browser& browser, std::ostream* out) {
    *out << browser.name;
}

const Browser FIREFOX{"Firefox", "firefox", "/usr/bin/firefox-esr"};
const Browser CHROMIUM{"Chromium", "chrome", "/usr/bin/chromium"};

// One step of a run in the page, as drive.mjs takes it: keys typed as the user types them
// ("\x7f" Backspace, "\x15" Ctrl-U, "\x17" Ctrl-W, "\x1b" Esc, "\x1bOP" F1), each reply
// ended with "\r"; a paste of whole replies; a tap on the screen and keys from an on-screen
// keyboard; a name from an input method; the window resized to each of `keys`' sizes; a
// reload; the tab hidden and shown; the focus taken from the screen and given back; the
// page printed as it stands; a new run started once one is over ("enter" or "button"); the
// page opened without WebAssembly or JavaScript ("nowasm" or "nojs").
struct Step {
    // type, paste, touch, compose, resize, reload, hide, blur, print, again or bare
    std::string how = "type";
    std::string keys;
    std::size_t steps = 0;  // how many of the run's steps are typed once it is
};

// What the page showed and gave, as drive.mjs reports it.
struct PageRun {
    std::vector<TerminalShot> checkpoints;
    std::vector<TerminalShot> title_frames;
    std::vector<TerminalShot> reloaded_frames;
    std::map<std::string, std::vector<long>> facts;  // each report line by its first word
    std::string live_text;
    std::string live_at_title;
    std::vector<std::string> live_at;  // at each checkpoint
    std::vector<std::string> fields;   // the reply field's value at each checkpoint
    std::optional<std::string> saved;
    std::string saved_name;
    fs::path pdf;
    TemporaryFolder folder;
};

// `launcher`, when given, runs drive.mjs (its command line follows).
std::unique_ptr<PageRun> drive(const Browser& browser, const std::vector<Step>& steps,
                               const std::vector<std::string>& launcher = {}) {
    auto run = std::make_unique<PageRun>();
    const fs::path steps_file = run->folder.path / "steps";
    {
        std::ofstream out(steps_file);
        for (const KeyRow& row : KEY_TABLE) {
            if (!is_prompt_key(row.kind)) continue;
            out << "press [" << json_string(typed_key(row.kind)) << ","
                << json_string(std::string(row.browser)) << "]\n";
        }
        for (const Step& step : steps)
            out << step.how << " " << json_string(step.keys) << "\n";
    }
    std::vector<std::string> command = launcher;
    for (const std::string& arg :
         {std::string("node"), std::string(TALIVORNEXA_WEB_DRIVER), browser.puppeteer,
          browser.executable, std::string(TALIVORNEXA_WEB_PAGE), run->folder.path.string(),
          steps_file.string()}) {
        command.push_back(arg);
    }
    std::istringstream out(run_node(command, run->folder.path / "errors"));
    std::string word;
    while (out >> word) {
        if (word == "checkpoint" || word == "frame" || word == "reloaded") {
            std::string rest;
            std::getline(out, rest);
            std::istringstream shot(word + rest + "\n" + [&] {
                std::string lines;
                std::string line;
                for (int i = 0; i < SCREEN_ROWS + 1 && std::getline(out, line); ++i)
                    lines += line + "\n";
                return lines;
            }());
            (word == "frame"      ? run->title_frames
             : word == "reloaded" ? run->reloaded_frames
                                  : run->checkpoints)
                .push_back(read_shot(shot, SCREEN_ROWS, SCREEN_COLS, word));
            continue;
        }
        std::string line;
        std::getline(out, line);
        std::istringstream numbers(line);
        std::vector<long>& values = run->facts[word];
        for (long value = 0; numbers >> value;)
            values.push_back(value);
    }
    run->live_text = read_file(run->folder.path / "live.txt").value_or("");
    run->live_at_title = read_file(run->folder.path / "live-title.txt").value_or("");
    for (std::size_t k = 0; k < run->checkpoints.size(); ++k) {
        run->live_at.push_back(
            read_file(run->folder.path / ("live-" + std::to_string(k) + ".txt")).value_or(""));
    }
    std::istringstream fields(read_file(run->folder.path / "fields.txt").value_or(""));
    for (std::string field; std::getline(fields, field);)
        run->fields.push_back(field);
    run->saved = read_file(run->folder.path / "saved.bin");
    run->saved_name = read_file(run->folder.path / "saved-name.txt").value_or("");
    run->pdf = run->folder.path / "page.pdf";
    return run;
}

// Where the page shows otherwise than the screen, or "".
std::string page_differs(const TerminalShot& page, const Screen& screen, bool cursor_shown) {
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        for (int c = 1; c <= SCREEN_COLS; ++c) {
            const Cell& want = screen.cell(r, c);
            const TerminalShot::Cell& got = page.cell(r, c);
            if (got.ch == cp437::to_unicode(want.ch) && got.fg == PC_RGB[want.fg] &&
                got.bg == PC_RGB[want.bg]) {
                continue;
            }
            return "cell " + std::to_string(r) + "," + std::to_string(c) + " shows U+" +
                   std::to_string(static_cast<unsigned>(got.ch)) + " " + std::to_string(got.fg) +
                   " on " + std::to_string(got.bg) + "; the screen holds '" +
                   cp437::to_utf8(std::string(1, static_cast<char>(want.ch))) + "' " +
                   std::to_string(PC_RGB[want.fg]) + " on " + std::to_string(PC_RGB[want.bg]) +
                   " (row: '" + cp437::to_utf8(screen.row_text(r)) + "')";
        }
    }
    if (page.cursor_row != screen.row() || page.cursor_col != screen.col()) {
        return "cursor at " + std::to_string(page.cursor_row) + "," +
               std::to_string(page.cursor_col) + ", the screen's at " +
               std::to_string(screen.row()) + "," + std::to_string(screen.col());
    }
    if (page.cursor_hidden == cursor_shown) {
        return std::string("the cursor is ") + (cursor_shown ? "hidden" : "shown");
    }
    return "";
}

// The plain lines as a screen reader is given them: the box drawing and blocks (U+2500 to
// U+259F) left out, and a line that held nothing else blank.
std::string spoken(const std::string& lines) {
    const auto drawing = [](std::string_view at) {
        return at.size() >= 3 && at[0] == '\xE2' &&
               (at[1] == '\x94' || at[1] == '\x95' ||
                (at[1] == '\x96' && static_cast<unsigned char>(at[2]) <= 0x9F));
    };
    std::string out;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);) {
        std::string words;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (drawing(std::string_view(line).substr(i))) {
                i += 2;
            } else {
                words += line[i];
            }
        }
        const bool blank = words.find_first_not_of(' ') == std::string::npos;
        out += (words != line && blank ? "" : words) + "\n";
    }
    if (!lines.empty() && !lines.ends_with('\n')) out.pop_back();
    return out;
}

// Without the blanks and line ends at its end.
std::string trimmed_end(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n'))
        text.pop_back();
    return text;
}

// The printed run's name: accents that UTF-8 and code page 437 both hold and that another
// decoding would spell otherwise.
const std::string PRINTED_NAME = "Zo\u00EB Ib\u00E1\u00F1ez";

// The whole run's replies with that name, the last one asking for the printed copy.
std::vector<std::string> printed_run_replies(const std::string& name = PRINTED_NAME) {
    std::vector<std::string> replies = whole_run_replies();
    replies.front() = name;
    replies.back() = "y";
    return replies;
}

// The whole run's keys, F1 among them, step by step, with that name, the last one asking
// for the copy.
std::vector<std::string> printed_run_keys() {
    std::vector<std::string> steps = whole_run_keys();
    steps.front() = PRINTED_NAME + std::string(ENTER_KEY);
    steps.back() = "y" + std::string(ENTER_KEY);
    return steps;
}

// The canvas is 720x400 pixels shown at the largest whole number of device pixels that
// fits the window (beside its 4 px margin for the focus ring and the 24 px hint line), or
// the fraction of one that fits: windows that grow it and shrink it, its height or its
// width the bound, phones, narrow windows, pixel ratios, a change of ratio alone (a
// window moved to another monitor) and a zoom to 200% (twice the ratio, half the window).
struct ScaleCase {
    long window_width, window_height, ratio_percent;
    long device_width, device_height;
};
const std::vector<ScaleCase> SCALE_CASES{
    {800, 600, 100, 720, 400},    {1500, 900, 100, 1440, 800}, {2300, 1250, 100, 2160, 1200},
    {2300, 700, 100, 720, 400},   {1100, 1250, 100, 720, 400}, {390, 844, 300, 720, 400},
    {844, 390, 300, 1440, 800},   {320, 568, 200, 624, 347},   {683, 768, 100, 675, 375},
    {320, 480, 100, 312, 173},    {1536, 864, 125, 1440, 800}, {1280, 720, 150, 1440, 800},
    {1280, 720, 200, 2160, 1200}, {1280, 720, 100, 720, 400},  {640, 360, 200, 720, 400},
    {200, 200, 100, 192, 107},
};

// The steps each followed by a checkpoint: all but hiding the page, taking its focus
// away and printing it.
std::vector<Step> checkpointed(const std::vector<Step>& steps) {
    std::vector<Step> kept;
    for (const Step& step : steps) {
        if (step.how != "hide" && step.how != "blur" && step.how != "print" && step.how != "axe")
            kept.push_back(step);
    }
    return kept;
}

// The windows' sizes as drive.mjs takes them.
std::string window_sizes() {
    std::string sizes;
    // Appended piece by piece: g++ 12's release build takes the sum for an overlapping copy.
    for (const ScaleCase& c : SCALE_CASES) {
        if (!sizes.empty()) sizes += ' ';
        sizes.append(std::to_string(c.window_width)).append("x");
        sizes.append(std::to_string(c.window_height)).append("@");
        sizes.append(std::to_string(static_cast<double>(c.ratio_percent) / 100));
    }
    return sizes;
}

// The steps typed as a user would: the first two with line editing on the way, the window
// resized at the next prompt, the page printed at a statement, a block of whole replies
// pasted at once, the rest typed as they are.
constexpr std::size_t PRINTED_AT = 5;
std::vector<Step> typed_steps(const std::vector<std::string>& steps) {
    // Each edited step gives the reply the run expects: Ctrl-U, Ctrl-W, Backspace; Esc.
    const std::map<std::size_t, std::string> edited{
        {0, "Ann\x15" + steps[0].substr(0, 2) + " zz\x17\x7f" + steps[0].substr(2)},
        {1, "77\x1b" + steps[1]},
    };
    constexpr std::size_t PASTED_FROM = 30;
    constexpr std::size_t PASTED_TO = 70;
    constexpr std::size_t RESIZED_AT = 2;
    std::vector<Step> typed;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (i == RESIZED_AT) typed.push_back({"resize", window_sizes(), i});
        if (i == PRINTED_AT) typed.push_back({"print", "", i});
        const bool pasted = i >= PASTED_FROM && i < PASTED_TO;
        if (pasted && (steps[i].find('\x1b') != std::string::npos || !steps[i].ends_with('\r'))) {
            throw std::logic_error("step " + std::to_string(i) + " is no whole reply to paste");
        }
        if (pasted && i > PASTED_FROM) {
            typed.back().keys += steps[i];
            typed.back().steps = i + 1;
            continue;
        }
        typed.push_back(
            {pasted ? "paste" : "type", edited.contains(i) ? edited.at(i) : steps[i], i + 1});
    }
    return typed;
}

// The replies as lines, each ended with `line_end`.
std::string joined_lines(const std::vector<std::string>& replies, const std::string& line_end) {
    std::string input;
    for (const std::string& reply : replies)
        input += reply + line_end;
    return input;
}

// The Linux program's run of these replies with --plain: its transcript, and the copy it
// saved where no spooler takes it.
struct LinuxRun {
    std::string transcript;
    std::string page;
};

LinuxRun linux_run(const std::vector<std::string>& replies) {
    ProgramSandbox sandbox;
    // In UTF-8, as the page's copy is.
    const ProgramOutcome outcome = sandbox.run({"--plain"}, joined_lines(replies, "\n"),
                                               RunOptions{.environment = {"LC_ALL=C.UTF-8"}});
    LinuxRun run{outcome.out, ""};
    for (const auto& entry : fs::directory_iterator(sandbox.working_folder()))
        run.page = read_file(entry.path()).value_or("");
    return run;
}

// What a printed PDF holds: its lines rebuilt from where each word stands, a column being
// the width of one character (a PDF holds no spaces, only positions), shifted so that the
// leftmost text stands in the first column, blank lines leaving no trace; its pages; how
// wide a column is and how far right the text reaches, against the paper's width.
struct PdfText {
    std::vector<std::string> lines;
    int pages = 0;
    double column = 0;
    double right = 0;
    double paper_width = 0;
};

PdfText pdf_text(const fs::path& pdf) {
    PdfText got;
    const TemporaryFolder folder;
    const fs::path text = folder.path / "bbox.html";
    const std::string command = "pdftotext -bbox '" + pdf.string() + "' '" + text.string() + "'";
    if (std::system(command.c_str()) != 0) return got;
    const std::string html = read_file(text).value_or("");
    std::smatch paper;
    if (std::regex_search(html, paper, std::regex(R"re(<page width="([0-9.]+)")re")))
        got.paper_width = std::stod(paper[1]);
    for (std::size_t at = 0; (at = html.find("<page ", at)) != std::string::npos; ++at)
        ++got.pages;
    struct Word {
        double x_min, y_min, x_max;
        std::string text;
    };
    std::vector<Word> words;
    const std::regex word_pattern(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word_pattern);
         it != std::sregex_iterator(); ++it) {
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4]});
    }
    if (words.empty()) return got;
    double left = words[0].x_min;
    double width = 0;
    std::size_t characters = 0;
    for (const Word& w : words) {
        left = std::min(left, w.x_min);
        got.right = std::max(got.right, w.x_max);
        width += w.x_max - w.x_min;
        characters += cp437::from_utf8(w.text).size();
    }
    const double column = width / static_cast<double>(characters);
    got.column = column;
    // Each line's words by where they start; a line by where its words' tops are.
    std::map<long, std::map<double, std::string>> rows;
    for (const Word& w : words)
        rows[std::lround(w.y_min)][w.x_min] = w.text;
    for (const auto& [top, row] : rows) {
        std::string& line = got.lines.emplace_back();
        for (const auto& [x, text] : row) {
            const auto col = static_cast<std::size_t>(std::lround((x - left) / column));
            // Columns are characters, not UTF-8's bytes.
            const std::size_t width = cp437::from_utf8(line).size();
            if (width < col) line.append(col - width, ' ');
            line += text;
        }
    }
    return got;
}

// The page's lines with no blank ones, shifted as pdf_lines() shifts them.
std::vector<std::string> page_lines(const std::string& page) {
    std::vector<std::string> lines;
    std::istringstream in(page);
    std::size_t indent = std::string::npos;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\f'))
            line.pop_back();
        if (line.empty()) continue;
        indent = std::min(indent, line.find_first_not_of(' '));
        lines.push_back(line);
    }
    for (std::string& line : lines)
        line.erase(0, indent);
    return lines;
}

class WebPage : public ::testing::TestWithParam<Browser> {
  protected:
    void SetUp() override {
        if (!fs::exists(TALIVORNEXA_WEB_PAGE))
            GTEST_SKIP() << "the web page is not built (make web)";
    }

    // One whole printed run per browser, shared by the tests that look at it.
    static const PageRun& whole_run(const Browser& browser) {
        static std::map<std::string, std::unique_ptr<PageRun>> runs;
        auto& run = runs[browser.name];
        if (!run) run = drive(browser, typed_steps(printed_run_keys()));
        return *run;
    }
    static const LinuxRun& linux() {
        static const LinuxRun run = linux_run(printed_run_replies());
        return run;
    }
};

TEST_P(WebPage, ShowsTheProgramsScreenAtEveryPromptAndAtTheEnd) {
    const PageRun& run = whole_run(GetParam());
    const std::vector<std::string> steps = printed_run_keys();
    const std::vector<Screen> screens = model_screens(steps);
    const std::vector<Step> typed = checkpointed(typed_steps(steps));
    ASSERT_EQ(run.checkpoints.size(), typed.size());
    for (std::size_t k = 0; k < typed.size(); ++k) {
        const bool over = typed[k].steps == steps.size();
        // Every step but the last leaves the run waiting for more keys.
        EXPECT_EQ(page_differs(run.checkpoints[k], screens[typed[k].steps], !over), "")
            << "after step " << k << " (" << printable(typed[k].keys) << ")";
    }
}

TEST_P(WebPage, FlashesTheTitleThroughEachColourWithTheCursorHidden) {
    const PageRun& run = whole_run(GetParam());
    const std::vector<Screen> frames = model_title_frames();
    ASSERT_EQ(run.title_frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(page_differs(run.title_frames[i], frames[i], false), "") << "frame " << i;
    // The cursor went dark and lit again at the name prompt.
    EXPECT_EQ(run.facts.at("blinks"), std::vector<long>{1});
}

// The title's first frame as the canvas drew it: the box's double line goes on through the
// ninth pixel column of each cell, as a VGA draws line-drawing characters; the title's
// letters leave it blank.
TEST_P(WebPage, JoinsLineDrawingCharactersAcrossTheNinthColumn) {
    const PageRun& run = whole_run(GetParam());
    const Screen title = model_title_frames().front();
    const std::vector<long>& pixels = run.facts.at("pixels");
    // Two rows, each "Y X0" then 41 cells' pixels: the box's top edge at its first double
    // line (screen row 9, the cell's scan line 6) and the title's row (10) at scan line 4.
    const std::size_t per_row = 2 + 41 * CELL_WIDTH;
    ASSERT_EQ(pixels.size(), 2 * per_row);
    const long box = PC_RGB[title.cell(9, 21).fg];
    const long blank = PC_RGB[title.cell(10, 36).bg];
    const long x0 = pixels[1];
    // From the corner's line (╔: the glyph's column 4 on) to the other corner's (╗).
    for (long x = x0 + 3; x <= x0 + 40 * CELL_WIDTH + 5; ++x)
        EXPECT_EQ(pixels[static_cast<std::size_t>(2 + x - x0)], box) << "x " << x;
    for (int col = 36; col <= 46; ++col) {
        const long x = (col - 1) * CELL_WIDTH + 8;
        EXPECT_EQ(pixels[static_cast<std::size_t>(per_row + 2 + x - x0)], blank)
            << "column " << col;
    }
}

// The canvas's pixels, at the title's first frame and at every checkpoint (the first one
// with its cursor lit and dark), and for a screen of every pair of colours drawn once the
// run is over (lit and dark), are each cell's glyph in the cell's colours, the cursor's
// lines among them.
TEST_P(WebPage, DrawsEachCellsGlyphInItsColoursOnTheCanvas) {
    const PageRun& run = whole_run(GetParam());
    const std::vector<long>& wrong = run.facts.at("canvas-wrong");
    EXPECT_EQ(wrong.size(), run.checkpoints.size() + 4);
    EXPECT_EQ(wrong, std::vector<long>(wrong.size(), 0));
    std::vector<long> all(PC_RGB.begin(), PC_RGB.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(run.facts.at("canvas-colours"), all);
}

// A key typed changes one row, and the page is sent that row alone.
TEST_P(WebPage, IsSentOnlyTheRowsThatChanged) {
    EXPECT_EQ(whole_run(GetParam()).facts.at("rows-per-key"), (std::vector<long>{1, 1}));
}

// The live region holds the plain lines of the same keys typed (F1's scale among them),
// and where no F1 is typed those are the Linux program's --plain transcript; the box
// drawing is left out.
TEST_P(WebPage, ReadsOutTheRunAsThePlainTranscriptOfTheSameKeys) {
    const PageRun& run = whole_run(GetParam());
    EXPECT_EQ(run.live_text, spoken(model_plain_lines(joined(printed_run_keys()), true)));
    // Read out as it goes: some of it at the first prompt, never less after, all at the end.
    const std::vector<long>& lengths = run.facts.at("live-length");
    ASSERT_EQ(lengths.size(), run.checkpoints.size());
    EXPECT_GT(lengths.front(), 0);
    for (std::size_t k = 1; k < lengths.size(); ++k)
        EXPECT_GE(lengths[k], lengths[k - 1]) << "checkpoint " << k;
    EXPECT_LT(lengths[lengths.size() / 2], lengths.back());
    EXPECT_EQ(model_plain_lines(joined(typed_replies(printed_run_replies())), true),
              linux().transcript);
}

// Each line is read when it is written: the title while it is shown, and at each prompt the
// lines up to it. What the run writes before it next waits comes as one addition, so that
// a screen reader reads all of it (a statement on two rows, a prompt with what precedes it).
TEST_P(WebPage, ReadsEachLineWhenItIsWrittenAndWhatComesTogetherAsOneAddition) {
    const PageRun& run = whole_run(GetParam());
    StringSink title;
    PlainDisplay(title).finish(model_title_frames().front());
    EXPECT_EQ(run.live_at_title, spoken(title.data));

    const std::vector<std::string> steps = printed_run_keys();
    const std::vector<Step> typed = checkpointed(typed_steps(steps));
    const std::vector<long>& additions = run.facts.at("additions");
    ASSERT_EQ(run.live_at.size(), typed.size());
    ASSERT_EQ(additions.size(), typed.size());
    // The title, then the name prompt (typed during the title) with what follows it.
    EXPECT_GE(additions[0], 2);
    for (std::size_t k = 0; k < typed.size(); ++k) {
        const std::vector<std::string> done(steps.begin(),
                                            steps.begin() + static_cast<long>(typed[k].steps));
        // A run cut short after a reply and its Enter writes the prompt's line out whole
        // (cut short after a part of a reply, it would take that as the reply).
        if (typed[k].keys.ends_with('\r')) {
            EXPECT_EQ(trimmed_end(run.live_at[k]),
                      trimmed_end(spoken(model_plain_lines(joined(done), true))))
                << "after step " << k << " (" << printable(typed[k].keys) << ")";
        }
        if (k == 0) continue;
        const long added = additions[k] - additions[k - 1];
        if (typed[k].how == "type") {
            EXPECT_EQ(added, 1) << "after step " << k << " (" << printable(typed[k].keys) << ")";
        } else if (typed[k].how == "resize") {
            EXPECT_EQ(added, 0) << "after step " << k;
        }
    }
}

// The reply field holds the reply as the run has it: empty after Enter, the kept text after
// F1 asked for the scale; its keyboard is a number pad where a number is asked.
TEST_P(WebPage, HoldsTheReplyAsTypedInTheReplyField) {
    const PageRun& run = whole_run(GetParam());
    const std::vector<Step> typed = checkpointed(typed_steps(printed_run_keys()));
    ASSERT_EQ(run.fields.size(), typed.size());
    std::size_t kept = 0;
    for (std::size_t k = 0; k < typed.size(); ++k) {
        if (typed[k].how == "resize") continue;
        std::string reply = typed[k].keys.substr(typed[k].keys.rfind('\r') + 1);
        for (std::size_t f1; (f1 = reply.find(F1_KEY)) != std::string::npos;)
            reply.erase(f1, std::string_view(F1_KEY).size());
        if (!reply.empty()) ++kept;
        EXPECT_EQ(run.fields[k], reply)
            << "after step " << k << " (" << printable(typed[k].keys) << ")";
    }
    EXPECT_EQ(kept, 2u);
    // A number pad at a statement, letters for the hard copy question.
    const std::vector<long>& numeric = run.facts.at("numeric");
    ASSERT_EQ(numeric.size(), typed.size());
    EXPECT_EQ(numeric[0], 1);
    EXPECT_EQ(numeric[typed.size() - 2], 0);
}

// Beside the legend, the results' ten scores as a table, in the results' order.
TEST_P(WebPage, GivesTheScoresAsATable) {
    const PageRun& run = whole_run(GetParam());
    for (const ValueCategory category : DISPLAY_ORDER) {
        const std::string label(category_label(category));
        const std::size_t bar = label.find('|');
        const std::size_t at = linux().transcript.find("\n" + label);
        ASSERT_NE(at, std::string::npos) << label;
        const long score = std::stol(linux().transcript.substr(at + 1 + label.size()));
        const std::string name =
            label.substr(label.find_first_not_of(' '), bar - label.find_first_not_of(' '));
        const auto row = run.facts.find("score-" + name);
        ASSERT_NE(row, run.facts.end()) << name;
        EXPECT_EQ(row->second, std::vector<long>{score}) << name;
    }
    EXPECT_EQ(std::count_if(run.facts.begin(), run.facts.end(),
                            [](const auto& fact) { return fact.first.starts_with("score-"); }),
              CATEGORY_COUNT);
}

// axe-core finds nothing against WCAG 2.2 A and AA or its best practices at each screen:
// the title, the name prompt, a statement, the results and the closing screen.
TEST_P(WebPage, BreaksNoAccessibilityRuleAtAnyScreen) {
    std::vector<std::string> replies = whole_run_replies();
    const std::string last = replies.back();
    replies.pop_back();
    const std::vector<std::string> statements(replies.begin() + 1, replies.end());
    const auto run = drive(GetParam(), {{"axe", "title"},
                                        {"axe", "name"},
                                        {"type", replies[0] + "\r"},
                                        {"axe", "statement"},
                                        {"paste", joined_lines(statements, "\r")},
                                        {"axe", "results"},
                                        {"type", last + "\r"},
                                        {"axe", "closing"}});
    for (const char* screen : {"title", "name", "statement", "results", "closing"})
        EXPECT_EQ(run->facts.at(std::string("axe-") + screen), std::vector<long>{0}) << screen;
}

TEST_P(WebPage, PrintsTheLinuxPageOnOnePageAndOffersItsBytesAsAFile) {
    const PageRun& run = whole_run(GetParam());
    ASSERT_FALSE(linux().page.empty());
    ASSERT_TRUE(run.saved.has_value());
    EXPECT_EQ(*run.saved, linux().page);
    EXPECT_TRUE(
        std::regex_match(run.saved_name, std::regex(R"(talivornexa-report-\d{8}-\d{6}\.txt)")))
        << run.saved_name;
    EXPECT_EQ(run.facts.at("print-dialogs"), std::vector<long>{1});
    const PdfText printed = pdf_text(run.pdf);
    EXPECT_EQ(printed.lines, page_lines(linux().page));
    EXPECT_EQ(printed.pages, 1);
}

// Everything the page needs is in its one file: it works offline and from a disk; its icon
// is its own, and it says what it is.
TEST_P(WebPage, LoadsNothingBeyondItself) {
    const PageRun& run = whole_run(GetParam());
    EXPECT_EQ(run.facts.at("loads"), std::vector<long>{0});
    EXPECT_EQ(run.facts.at("favicon-data"), std::vector<long>{1});
    EXPECT_EQ(run.facts.at("description"), std::vector<long>{1});
}

// Resized at a prompt, the screen is scaled anew and its pixels stay as they were (the
// run's checkpoints above hold its cells after the resize).
TEST_P(WebPage, ScalesTheScreenByWholeMultiples) {
    const std::vector<long>& scale = whole_run(GetParam()).facts.at("scale");
    const std::vector<ScaleCase>& cases = SCALE_CASES;
    constexpr std::size_t PER_CASE = 6;
    ASSERT_EQ(scale.size(), cases.size() * PER_CASE);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const long* got = &scale[i * PER_CASE];
        const std::string window = "window " + std::to_string(got[0]) + "x" +
                                   std::to_string(got[1]) + " at " + std::to_string(got[2]) + "%";
        EXPECT_EQ(got[0], cases[i].window_width);
        EXPECT_EQ(got[2], cases[i].ratio_percent);
        // -1 when any of it is outside the window.
        EXPECT_EQ(got[3], cases[i].device_width) << window;
        EXPECT_EQ(got[4], cases[i].device_height) << window;
        EXPECT_EQ(got[5], 1) << window;
    }
}

// Where the screen's cells would be under 12 CSS pixels tall the page shows the run as
// lines of text instead: a phone upright and on its side (at 3 device pixels a CSS pixel),
// the narrowest window a page must reflow to; a laptop's and a small desktop window keep
// the screen.
struct ViewCase {
    long width, height, ratio;
    bool lines;
};
const std::vector<ViewCase> VIEW_CASES{{1280, 800, 1, false}, {844, 390, 3, true},
                                       {800, 600, 1, false},  {320, 640, 1, true},
                                       {1000, 700, 2, false}, {390, 844, 3, true}};

// In the lines the text is at least 16 CSS pixels, wrapped to the window, the reply field
// in sight; the switch, reached from the reply field by keyboard, shows the screen, the
// half-typed reply kept, and the run goes on where it was.
TEST_P(WebPage, ShowsTheLinesWhereTheScreenCannotBeReadAndSwitchesAtAnyTime) {
    std::string sizes;
    for (const ViewCase& c : VIEW_CASES) {
        sizes += (sizes.empty() ? "" : " ") + std::to_string(c.width) + "x" +
                 std::to_string(c.height) + "x" + std::to_string(c.ratio);
    }
    const std::string name = whole_run_keys()[0];
    const auto run = drive(GetParam(), {{"view", sizes, 0},
                                        {"axe", "lines", 0},
                                        {"type", name, 1},
                                        {"switch", "7", 1},
                                        {"type", "\r", 2}});
    for (const ViewCase& c : VIEW_CASES) {
        const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height) + "x" +
                                 std::to_string(c.ratio);
        const auto seen = run->facts.find("view-" + size);
        ASSERT_NE(seen, run->facts.end()) << size;
        ASSERT_EQ(seen->second.size(), 4u) << size;
        EXPECT_EQ(seen->second[0], c.lines ? 1 : 0) << size;
        if (!c.lines) continue;
        EXPECT_GE(seen->second[1], 16) << size;
        EXPECT_EQ(seen->second[2], 0) << size << ": wider than the window";
        EXPECT_EQ(seen->second[3], 1) << size << ": the reply field is out of sight";
    }
    EXPECT_EQ(run->facts.at("axe-lines"), std::vector<long>{0});
    // From the lines to the screen, the focus back in the reply field, which holds the 7.
    EXPECT_EQ(run->facts.at("switched"), (std::vector<long>{1, 0, 1, 1}));
    const std::vector<std::string> keys{name, "7", "\r"};
    ASSERT_EQ(run->checkpoints.size(), keys.size() + 1);
    for (std::size_t k = 0; k < run->checkpoints.size(); ++k) {
        const Screen screen =
            model_screen_after({keys.begin(), keys.begin() + static_cast<long>(k)});
        EXPECT_EQ(page_differs(run->checkpoints[k], screen, true), "") << "checkpoint " << k;
    }
    EXPECT_EQ(run->fields, (std::vector<std::string>{"", "", "7", ""}));
    // A number pad at the statements, not for the name.
    EXPECT_EQ(run->facts.at("numeric"), (std::vector<long>{0, 1, 1, 1}));
}

// The keys the run uses are kept from the browser; its shortcuts still work.
TEST_P(WebPage, KeepsOnlyTheKeysTheRunUsesFromTheBrowser) {
    const PageRun& run = whole_run(GetParam());
    const std::vector<std::pair<std::string, long>> cases{
        {"a", 1},      {"Backspace", 1}, {"Enter", 1},  {"Escape", 1},
        {"ctrl-u", 1}, {"ctrl-w", 1},    {"ctrl-c", 0}, {"ctrl-v", 0},
        {"ctrl-l", 0}, {"ctrl-t", 0},    {"ctrl-r", 0}, {"ctrl-+", 0},
        {"F5", 0},     {"F12", 0},       {"Tab", 0},    {"alt-ArrowLeft", 0},
        {"alt-d", 0},  {"meta-a", 0}};
    for (const auto& [key, kept] : cases) {
        const auto found = run.facts.find("key-" + key);
        ASSERT_NE(found, run.facts.end()) << key;
        EXPECT_EQ(found->second, std::vector<long>{kept}) << key;
    }
    // Tab from the screen reaches the saved copy's link, whose Enter is the browser's, and
    // Shift-Tab comes back.
    const std::string save = "save";
    EXPECT_EQ(run.facts.at("tab-to"), std::vector<long>(save.begin(), save.end()));
    EXPECT_EQ(run.facts.at("key-on-control-Enter"), std::vector<long>{0});
    EXPECT_EQ(run.facts.at("shift-tab-back"), std::vector<long>{1});
}

// A paste of a megabyte: a name far past the longest reply, then the rest of a whole run.
// The tab answers while it is typed, and every reply after the name still counts.
TEST_P(WebPage, TypesAMegabytePasteWithoutHoldingUpTheTab) {
    std::vector<std::string> replies = whole_run_replies();
    replies[0] = std::string(1 << 20, 'R');
    // Line ends as Windows writes them, each one Enter.
    const auto run = drive(GetParam(), {{"paste", joined_lines(replies, "\r\n"), replies.size()}});
    ASSERT_EQ(run->checkpoints.size(), 1u);
    EXPECT_EQ(page_differs(run->checkpoints[0], model_screen_after(typed_replies(replies)), false),
              "");
    EXPECT_EQ(run->facts.at("answered-during-paste"), std::vector<long>{1});
}

// The browser's own ways mid-run: the tab hidden during the title and at a prompt (its
// timers held where the browser lets them be) and shown again, a zoom to 200% and back
// while the title flashes, the focus taken from the screen and given back, a tap on the
// screen and an on-screen keyboard's typing, then a reload and the name from an input
// method (a composition cancelled first), and a reload with a name typed before the
// program has started. The run goes on where it was each time, and a reload starts a new
// one from the title.
TEST_P(WebPage, GoesOnWhenShownAgainTakesAnOnScreenKeyboardAndStartsAnewOnReload) {
    const std::vector<std::string> keys = whole_run_keys();
    const std::vector<Step> steps{{"hide", "", 0},       {"resize", "1280x720@2 1280x720@1", 0},
                                  {"type", keys[0], 1},  {"hide", "", 1},
                                  {"blur", "", 1},       {"touch", "9\x7f" + keys[1], 2},
                                  {"reload", "", 0},     {"compose", keys[0], 1},
                                  {"reload", keys[0], 1}};
    const auto run = drive(GetParam(), steps);
    // Hidden first while the title flashed (the cursor hidden), then at the next prompt.
    EXPECT_EQ(run->facts.at("hidden"), (std::vector<long>{0, 1}));
    EXPECT_EQ(run->facts.at("tap-focus"), std::vector<long>{1});
    // Without the focus the hint is shown, the cursor stays still and the ring goes; all
    // back with it.
    EXPECT_EQ(run->facts.at("unfocused"), (std::vector<long>{1, 0, 0}));
    EXPECT_EQ(run->facts.at("refocused"), std::vector<long>{1});
    // The composed name typed once, as committed, and the cancelled composition not at all.
    const std::vector<long>& composed = run->facts.at("composed-keys");
    ASSERT_EQ(composed.size(), 2u);
    EXPECT_EQ(composed[0], composed[1]);

    const std::vector<Screen> frames = model_title_frames();
    ASSERT_EQ(run->title_frames.size(), frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(page_differs(run->title_frames[i], frames[i], false), "") << "frame " << i;
    ASSERT_EQ(run->reloaded_frames.size(), 2u);
    for (const TerminalShot& first : run->reloaded_frames)
        EXPECT_EQ(page_differs(first, frames[0], false), "");
    // The last reload's keys, pressed before the program had started, were kept for it.
    EXPECT_EQ(run->facts.at("typed-before-start"),
              std::vector<long>{static_cast<long>(keys[0].size())});

    const std::vector<Screen> screens = model_screens(keys);
    const std::vector<Step> expected = checkpointed(steps);
    ASSERT_EQ(run->checkpoints.size(), expected.size());
    for (std::size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(page_differs(run->checkpoints[k], screens[expected[k].steps], true), "")
            << "checkpoint " << k;
    }
    // Each reload mid-run asked first, and was let go on.
    EXPECT_EQ(run->facts.at("leave-dialogs"), std::vector<long>{2});
}

// The browser's own Print at a statement: the screen's text as it stands, row by row.
TEST_P(WebPage, PrintsTheScreensTextBeforeThereIsAPage) {
    const PageRun& run = whole_run(GetParam());
    ASSERT_EQ(run.facts.at("printed"), std::vector<long>{0});
    const std::vector<Screen> screens = model_screens(printed_run_keys());
    const Screen& screen = screens[PRINTED_AT];
    std::string text;
    for (int r = 1; r <= SCREEN_ROWS; ++r)
        text += cp437::to_utf8(screen.row_text(r)) + "\n";
    const PdfText printed = pdf_text(run.folder.path / "screen-0.pdf");
    EXPECT_EQ(printed.lines, page_lines(text));
    EXPECT_EQ(printed.pages, 1);
}

// A name too long for the paper's width, with accents: the saved copy is the Linux
// program's to the byte, and on paper its line wraps with every word kept, all inside the
// paper, in letters as wide as the whole run's.
TEST_P(WebPage, PrintsALongNameWrappedAndWhole) {
    std::string name = "Zo\u00EB Ib\u00E1\u00F1ez";
    while (name.size() < 150)
        name += " Fran\u00E7oise-H\u00E9l\u00E8ne";
    const std::vector<std::string> replies = printed_run_replies(name);
    const auto run = drive(GetParam(), {{"paste", joined_lines(replies, "\n"), replies.size()}});
    const LinuxRun linux_copy = linux_run(replies);
    ASSERT_TRUE(run->saved.has_value());
    EXPECT_EQ(*run->saved, linux_copy.page);

    const PdfText printed = pdf_text(run->pdf);
    const auto words = [](const std::vector<std::string>& lines) {
        std::vector<std::string> all;
        for (const std::string& line : lines) {
            std::istringstream in(line);
            for (std::string word; in >> word;)
                all.push_back(word);
        }
        return all;
    };
    const std::vector<std::string> expected = page_lines(linux_copy.page);
    EXPECT_EQ(words(printed.lines), words(expected));
    EXPECT_GT(printed.lines.size(), expected.size());
    constexpr double MARGIN = 15 / 25.4 * 72;  // the print style sheet's 15 mm, in points
    EXPECT_LE(printed.right, printed.paper_width - MARGIN + 1);
    EXPECT_NEAR(printed.column, pdf_text(whole_run(GetParam()).pdf).column, 0.01);
}

// Once the run is over, Tab reaches the save link, which Enter and Space each follow, and
// Start again.
TEST_P(WebPage, ReachesAndActivatesTheEndsControlsByKeyboard) {
    const PageRun& run = whole_run(GetParam());
    EXPECT_EQ(run.facts.at("save-activations"), std::vector<long>{2});
    EXPECT_EQ(run.facts.at("tab-reaches-again"), std::vector<long>{1});
}

// Leaving mid-run asks first, and not once the run is over; after the closing screen,
// Enter and Start again each begin a new run in the same page, the key that did so typed
// into neither, and nothing of the runs before is kept.
TEST_P(WebPage, AsksBeforeLeavingMidRunAndStartsAgainAtTheEnd) {
    const std::vector<std::string> keys = whole_run_keys();
    const std::vector<std::string>& replies = whole_run_replies();
    const std::string rest =
        joined_lines(std::vector<std::string>(replies.begin() + 1, replies.end()), "\n");
    const Step name{"type", keys[0], 1};
    const Step finish{"paste", rest, keys.size()};
    std::vector<Step> steps{
        name,   {"reload", "", 0},     name, finish, {"reload", "", 0},     name,
        finish, {"again", "enter", 0}, name, finish, {"again", "button", 0}};
    const auto run = drive(GetParam(), steps);
    const std::vector<Screen> screens = model_screens(keys);
    ASSERT_EQ(run->checkpoints.size(), steps.size());
    for (std::size_t k = 0; k < steps.size(); ++k) {
        const bool over = steps[k].steps == keys.size();
        EXPECT_EQ(
            page_differs(
                run->checkpoints[k],
                over ? model_screen_after(typed_replies(replies)) : screens[steps[k].steps], !over),
            "")
            << "checkpoint " << k;
    }
    EXPECT_EQ(run->facts.at("leave-dialogs"), std::vector<long>{1});
    EXPECT_EQ(run->facts.at("tab-reaches-again"), std::vector<long>{1});
    // Of the programs made, only the running one is left once the page's garbage is
    // collected (Chromium alone lets a test ask for that).
    if (GetParam().name == CHROMIUM.name) {
        EXPECT_EQ(run->facts.at("programs-alive"), std::vector<long>{1});
    }
}

// Where the page cannot run the program it says so, and why, in words: a browser without
// WebAssembly, a site's policy that forbids it, no JavaScript.
TEST_P(WebPage, SaysWhatItNeedsWhereItCannotRun) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"nowasm", "needs WebAssembly"},
        {"csp", "needs WebAssembly"},
        {"nojs", "needs JavaScript and WebAssembly"}};
    for (const auto& [what, said] : cases) {
        const auto run = drive(GetParam(), {{"bare", what, 0}});
        const std::string text = read_file(run->folder.path / "text.txt").value_or("");
        EXPECT_NE(text.find(said), std::string::npos) << what << ": " << text;
    }
}

// What Orca spoke, from its debug log: each utterance, its lines and blanks run together.
std::vector<std::string> orca_utterances(const std::string& log) {
    std::vector<std::string> spoken;
    const std::regex entry_start(R"(\n\d\d:\d\d:\d\d\.\d+ - )");
    const std::string said = "SPEECH OUTPUT: '";
    std::vector<std::size_t> starts;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), entry_start);
         it != std::sregex_iterator(); ++it) {
        starts.push_back(static_cast<std::size_t>(it->position()));
    }
    starts.push_back(log.size());
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        std::string entry = log.substr(starts[i], starts[i + 1] - starts[i]);
        const std::size_t at = entry.find(said);
        if (at == std::string::npos) continue;
        entry.erase(0, at + said.size());
        // The text, then its quote; the voice's settings after it in braces.
        const std::size_t settings = entry.rfind("'{");
        entry.erase(settings != std::string::npos ? settings : entry.rfind('\''));
        std::istringstream words(entry);
        std::string text;
        for (std::string word; words >> word;)
            text += (text.empty() ? "" : " ") + word;
        spoken.push_back(text);
    }
    return spoken;
}

// A line as it is heard: its words, one blank between them.
std::string heard(const std::string& line) {
    std::istringstream words(spoken(line));
    std::string text;
    for (std::string word; words >> word;)
        text += (text.empty() ? "" : " ") + word;
    return text;
}

// Orca (Debian's, speaking through speech-dispatcher's dummy voice) reads Firefox ESR on a
// display of its own while a whole run is typed. What it speaks holds every line of the
// Linux program's --plain transcript of the same replies, in order; a line that ends with
// the reply typed at it may come without it, which the reply field gave as it was typed.
TEST(ScreenReader, OrcaSpeaksEveryLineOfTheRunInOrder) {
    if (!fs::exists(TALIVORNEXA_WEB_PAGE)) GTEST_SKIP() << "the web page is not built (make web)";
    if (!fs::exists("/usr/bin/orca") || !fs::exists("/usr/bin/Xvfb"))
        GTEST_SKIP() << "Orca and Xvfb are not installed (scripts/deps.sh web)";
    const std::vector<std::string> replies = whole_run_replies();
    std::vector<Step> steps;
    for (std::size_t i = 0; i < replies.size(); ++i)
        steps.push_back({"type", replies[i] + "\r", i + 1});
    const TemporaryFolder folder;
    const fs::path log = folder.path / "orca.log";
    const ScopedEnv on_display("TALIVORNEXA_WEB_SHOWN", "1");
    const ScopedEnv spoken_log("TALIVORNEXA_WEB_SPOKEN_LOG", log.string());
    drive(FIREFOX, steps, {TALIVORNEXA_WEB_ORCA, log.string()});
    const std::vector<std::string> utterances = orca_utterances(read_file(log).value_or(""));
    std::string said;
    for (const std::string& utterance : utterances)
        said += utterance + " ";

    // The replies as they stand on their lines, the keys that edited them applied.
    std::set<std::string> typed;
    for (const std::string& reply : replies) {
        std::string shown;
        for (const char c : reply) {
            if (c != '\x7f')
                shown += c;
            else if (!shown.empty())
                shown.pop_back();
        }
        typed.insert(shown);
    }
    std::istringstream transcript(linux_run(replies).transcript);
    std::size_t at = 0;
    for (std::string line; std::getline(transcript, line);) {
        const std::string words = heard(line);
        if (words.empty()) continue;
        // A prompt's line, maybe without the reply typed at it.
        const std::size_t last = words.rfind(' ');
        const bool prompt = last != std::string::npos && typed.contains(words.substr(last + 1));
        const std::string heard_words = prompt ? words.substr(0, last) : words;
        const std::size_t found = said.find(heard_words, at);
        ASSERT_NE(found, std::string::npos)
            << "not spoken: '" << words << "', after: '" << said.substr(at, 200) << "'";
        at = found + heard_words.size();
    }
}

INSTANTIATE_TEST_SUITE_P(Browsers, WebPage, ::testing::Values(FIREFOX, CHROMIUM),
                         [](const auto& info) { return info.param.name; });

}  // namespace
