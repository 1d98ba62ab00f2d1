// One whole run typed on the Linux kernel's own console in VGA text mode, booted in QEMU:
// at checkpoints through the run, every cell of the video memory (its code page 437 byte
// and its attribute, a blank's foreground only under the cursor) and the hardware cursor
// must show what the program's screen holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "support/qemu_console.h"
#include "support/typed_run.h"
#include "support/vga_text.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// Software emulation on a loaded machine: the kernel boots in about 6 s.
constexpr milliseconds BOOT_LIMIT{120000};
constexpr milliseconds TITLE_LIMIT{30000};
constexpr milliseconds PROMPT_LIMIT{30000};
// What the initramfs's shell prompts with.
constexpr std::string_view SHELL_PROMPT = "ready$ ";

struct TextMode {
    const char* name;
    // The kernel's boot-time video mode: "normal" keeps the BIOS's 80x25, "ext" loads the
    // 8-pixel font for 80x50 (mode 0x0F01).
    const char* vga;
    int rows;
};

void PrintTo(const TextMode& mode, std::ostream* out) {
    *out << mode.name;
}

std::string kernel_command_line(const TextMode& mode) {
    // vgacon alone: with no mode setting no framebuffer console takes the screen over.
    // Kernel messages would land on the screen under test, so only emergencies print, and
    // the screen never blanks.
    return std::string("nomodeset vga=") + mode.vga +
           " console=tty0 quiet loglevel=1 consoleblank=0";
}

fs::path kernel_image() {
    const fs::path boot = fs::path(TALIVORNEXA_LINUX_KERNEL_DIR) / "boot";
    std::error_code missing;
    for (const fs::directory_entry& entry : fs::directory_iterator(boot, missing)) {
        if (entry.path().filename().string().starts_with("vmlinuz-")) return entry.path();
    }
    return {};
}

// The whole run typed, F1 among its keys, with one reply to the hard-copy question that
// is neither Y nor N.
std::vector<std::string> typed_keys() {
    std::vector<std::string> keys = whole_run_keys();
    keys.insert(keys.end() - 1, "maybe" + std::string(ENTER_KEY));
    return keys;
}

// Types one step of a typed run on the PC's keyboard, its named keys pressed.
void type_step(QemuConsole& pc, const std::string& step) {
    for (const std::string& part : key_parts(step)) {
        if (const KeyRow* key = pressed_key(part)) {
            std::string name(key->name);
            std::transform(name.begin(), name.end(), name.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            pc.press(name);
        } else {
            pc.type(part);
        }
    }
}

// Which prompt (the screen while it waits for that reply) each checkpoint looks at.
struct Checkpoint {
    std::string name;
    std::size_t prompt;
};

// The first prompt whose screen has a row starting with `start`.
std::size_t first_showing(const std::vector<Screen>& screens, const std::string& start) {
    for (std::size_t k = 0; k < screens.size(); ++k) {
        for (int r = 1; r <= SCREEN_ROWS; ++r) {
            if (screens[k].row_text(r).starts_with(start)) return k;
        }
    }
    throw std::logic_error("no screen shows '" + start + "'");
}

std::vector<Checkpoint> checkpoints(const std::vector<std::string>& keys,
                                    const std::vector<Screen>& screens) {
    const auto index = [&](const std::vector<std::string>& run) {
        const auto at = std::search(keys.begin(), keys.end(), run.begin(), run.end());
        if (at == keys.end()) throw std::logic_error("the run has no '" + printable(run[0]) + "'");
        return static_cast<std::size_t>(at - keys.begin());
    };
    const std::string f1(F1_KEY);
    // 99 at statement 20: statement 30 (not answered yet), then 5, first off the scale,
    // then 7 and F1, and Enter.
    const std::size_t r = index({"99\r", "30\r", "5\r", "8\r", "7" + f1, "\r"});
    const std::size_t again = index({"maybe\r"});
    return {{"name prompt (then F1 and Up pressed)", 0},
            {"greeting with the scale", 1},
            {"F1 at a statement, a digit typed", index({"1" + f1}) + 1},
            {"99: which statement", r + 1},
            {"99: the Sorry line", r + 2},
            {"99: a refused reply", r + 4},
            {"99: F1 at the statement revisited", r + 5},
            {"99: back at the statement", r + 6},
            {"statement 30", first_showing(screens, "30. ")},
            {"statement 42", first_showing(screens, "42. ")},
            {"results and the hard-copy question", again},
            {"the hard-copy question asked again", again + 1}};
}

// The closing screen as it stays when the program has ended, with the shell's prompt in
// the console's own colours at the start of the row below its last text.
VgaScreen closing_with_shell_prompt(const Screen& closing, int rows) {
    VgaScreen screen = vga_of(closing, rows, true);
    int last_text = 0;
    for (int r = 1; r <= SCREEN_ROWS; ++r) {
        if (!closing.row_blank(r)) last_text = r;
    }
    screen.cursor_row = last_text + 1;
    screen.cursor_col = static_cast<int>(SHELL_PROMPT.size()) + 1;
    for (std::size_t i = 0; i < SHELL_PROMPT.size(); ++i) {
        screen.cell(screen.cursor_row, static_cast<int>(i) + 1) = {
            static_cast<unsigned char>(SHELL_PROMPT[i]), 0x07};
    }
    return screen;
}

// The console is waiting where `want` has its cursor, with that row as `want` has it:
// the prompt is up, whatever the rest of the screen shows.
bool prompt_up(const QemuConsole::Look& look, const VgaScreen& want) {
    const VgaScreen& got = look.screen;
    return look.idle && got.rows == want.rows && got.cursor_shown &&
           got.cursor_row == want.cursor_row && got.cursor_col == want.cursor_col &&
           got.row_text(got.cursor_row) == want.row_text(want.cursor_row);
}

class LinuxConsole : public testing::TestWithParam<TextMode> {
  protected:
    // Compares the whole screen, and notes the count for the table printed at the end.
    void check(const std::string& name, const VgaScreen& want, const VgaScreen& got) {
        const VgaDifference difference = vga_difference(want, got);
        table_ += "  " + name + ": " + std::to_string(difference.cells) + " cells differ" +
                  (difference.cursor ? ", and the cursor" : "") + "\n";
        EXPECT_TRUE(difference.none()) << name << ":\n" << difference.picture;
    }
    void TearDown() override {
        std::cout << "On the " << GetParam().name << " console:\n" << table_;
    }

    std::string table_;
};

TEST_P(LinuxConsole, WholeRunShowsTheProgramsScreenCellForCell) {
    const TextMode mode = GetParam();
    const fs::path kernel = kernel_image();
    const fs::path initramfs = TALIVORNEXA_LINUX_INITRAMFS;
    // ctest run by hand in a build that never fetched them: said, not failed.
    if (kernel.empty())
        GTEST_SKIP() << "no kernel in " << TALIVORNEXA_LINUX_KERNEL_DIR
                     << "; run `make console-test`, which fetches it";
    if (!fs::exists(initramfs))
        GTEST_SKIP() << initramfs << " is missing; run `make console-test`, which makes it";
    const std::vector<std::string> keys = typed_keys();
    const std::vector<Screen> screens = model_screens(keys);
    const std::vector<Screen> frames = model_title_frames();
    ASSERT_EQ(frames.size(), 7u) << "the title has a frame for each of its colours";

    QemuConsole pc(kernel, initramfs, kernel_command_line(mode));
    QemuConsole::Look last;
    const auto shell_up = [](const QemuConsole::Look& look) {
        const VgaScreen& s = look.screen;
        return look.idle && s.cursor_shown &&
               s.cursor_col == static_cast<int>(SHELL_PROMPT.size()) + 1 &&
               s.row_text(s.cursor_row).starts_with(SHELL_PROMPT);
    };
    ASSERT_TRUE(pc.wait_until(shell_up, BOOT_LIMIT, last)) << "no shell prompt:\n" << pc.log();
    ASSERT_EQ(last.screen.rows, mode.rows) << "the text mode has the wrong number of rows";
    pc.type("talivornexa\r");

    // The title flashes through its colours in order, and stays a while in the last. A
    // title that never matches is compared as it stood last before the name prompt.
    const VgaScreen name_prompt = vga_of(screens[0], mode.rows, true);
    std::size_t seen = 0;
    int colours = 0;
    bool in_order = true;
    VgaScreen title = last.screen;
    const auto title_done = [&](const QemuConsole::Look& look) {
        if (prompt_up(look, name_prompt)) return true;
        title = look.screen;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (!vga_difference(vga_of(frames[i], mode.rows, false), look.screen).none()) continue;
            in_order = in_order && i + 1 >= seen;
            if (i + 1 != seen) ++colours;
            seen = i + 1;
        }
        return seen == frames.size();
    };
    pc.wait_until(title_done, TITLE_LIMIT, last);
    check("title", vga_of(frames.back(), mode.rows, false), title);
    EXPECT_TRUE(in_order) << "the title's colours came out of order";
    EXPECT_GE(colours, 3) << "the title showed too few of its colours";

    const std::vector<Checkpoint> points = checkpoints(keys, screens);
    VgaScreen typed_at;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const VgaScreen want = vga_of(screens[k], mode.rows, true);
        // A checkpoint waits for the whole screen: after F1 the prompt's row is the same
        // before the scale is written as after it.
        const bool checked =
            std::any_of(points.begin(), points.end(),
                        [&](const Checkpoint& point) { return point.prompt == k; });
        const auto up = [&](const QemuConsole::Look& look) {
            if (checked && k > 0 && !vga_difference(want, look.screen).none()) return false;
            return prompt_up(look, want) && (k == 0 || look.screen != typed_at);
        };
        ASSERT_TRUE(pc.wait_until(up, PROMPT_LIMIT, last))
            << "prompt " << k << " (for '" << printable(keys[k]) << "') did not come up:\n"
            << vga_difference(want, last.screen).picture;
        for (const Checkpoint& point : points) {
            if (point.prompt == k) check(point.name, want, last.screen);
        }
        // The console's own function-key and cursor-key sequences type nothing; the
        // greeting shows the name as typed.
        if (k == 0) {
            pc.press("f1");
            pc.press("up");
        }
        typed_at = last.screen;
        type_step(pc, keys[k]);
    }

    const VgaScreen closing = closing_with_shell_prompt(screens.back(), mode.rows);
    const auto ended = [&](const QemuConsole::Look& look) {
        return shell_up(look) && look.screen.cursor_row == closing.cursor_row;
    };
    pc.wait_until(ended, PROMPT_LIMIT, last);
    check("closing screen, the shell prompt below it", closing, last.screen);
}

INSTANTIATE_TEST_SUITE_P(TextModes, LinuxConsole,
                         testing::Values(TextMode{"80x25", "normal", 25},
                                         TextMode{"80x50", "ext", 50}),
                         [](const testing::TestParamInfo<TextMode>& info) {
                             return std::string("Text") + info.param.name;
                         });

}  // namespace
