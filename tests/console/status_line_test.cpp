// The status line on a pseudo-terminal, read back through libvterm as the user sees it.
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/status_line.h"
#include "support/vterm_terminal.h"

namespace {

constexpr int COLS = 40;
// Written after the line's own bytes, which are only CR, text and blanks: once it is read
// back, all that came before it is in. libvterm takes it as a status query and shows nothing.
const std::string SENTINEL = "\x1b[5n";

class PtyPair {
  public:
    PtyPair() {
        winsize size{};
        size.ws_row = 5;
        size.ws_col = COLS;
        if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0)
            throw std::runtime_error("openpty failed");
    }
    ~PtyPair() {
        ::close(master_);
        ::close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    int slave() const { return slave_; }

    // All the slave side was sent up to now; empty when it never came.
    std::string sent() {
        if (::write(slave_, SENTINEL.data(), SENTINEL.size()) !=
            static_cast<ssize_t>(SENTINEL.size()))
            return "";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!read_.ends_with(SENTINEL) && std::chrono::steady_clock::now() < end) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            std::array<char, 512> buffer;
            const ssize_t n = ::read(master_, buffer.data(), buffer.size());
            if (n > 0) read_.append(buffer.data(), static_cast<std::size_t>(n));
        }
        return read_.ends_with(SENTINEL) ? read_ : "";
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string read_;
};

std::string row_text(const VtermTerminal& terminal, int row) {
    std::string text;
    for (int col = 1; col <= terminal.cols(); ++col)
        text += static_cast<char>(terminal.cell(row, col).ch);
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// Each case shows its texts in turn (none meaning a wipe) on a terminal 40 columns wide.
TEST(StatusLine, TheRowShowsTheLastTextAloneAndAWipeLeavesItAsFound) {
    struct Case {
        const char* what;
        std::vector<std::optional<std::string>> steps;
        std::string row;
        int cursor_col;  // 0: anywhere
    };
    const std::string wide(60, 'x');
    const Case cases[] = {
        {"a countdown that shortens",
         {"Printing ... at most 10 s", "Printing ... at most 9 s"},
         "Printing ... at most 9 s",
         0},
        {"wider than the terminal, cut short of its last column",
         {wide},
         wide.substr(0, COLS - 1),
         0},
        {"wiped", {"Printing ... at most 10 s", std::nullopt}, "", 1},
        {"shortened, then wiped",
         {"Printing ... at most 10 s", "at most 9 s", std::nullopt},
         "",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PtyPair pty;
        VtermTerminal terminal(5, COLS);
        StatusLine line(pty.slave());
        for (const std::optional<std::string>& step : c.steps) {
            if (step) {
                line.show(*step);
            } else {
                line.clear();
            }
        }
        const std::string sent = pty.sent();
        ASSERT_FALSE(sent.empty());
        terminal.feed(sent);
        EXPECT_EQ(row_text(terminal, 1), c.row);
        EXPECT_EQ(row_text(terminal, 2), "") << "the line wrapped or moved down";
        EXPECT_EQ(terminal.cursor_row(), 1);
        if (c.cursor_col > 0) {
            EXPECT_EQ(terminal.cursor_col(), c.cursor_col);
        }
    }
}

// No terminal, no line: a file or pipe gets nothing.
TEST(StatusLine, WritesNothingWhereThereIsNoTerminal) {
    std::array<int, 2> pipe_fds{};
    ASSERT_EQ(::pipe(pipe_fds.data()), 0);
    {
        StatusLine line(pipe_fds[1]);
        line.show("Printing ... at most 10 s");
    }
    ::close(pipe_fds[1]);
    char byte = 0;
    EXPECT_EQ(::read(pipe_fds[0], &byte, 1), 0);
    ::close(pipe_fds[0]);
}

}  // namespace
