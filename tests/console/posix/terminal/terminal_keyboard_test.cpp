#include "console/posix/terminal/terminal_keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "support/key_text.h"

namespace {

struct Pipe {
    explicit Pipe(int flags = 0) { EXPECT_EQ(pipe2(fds, O_CLOEXEC | flags), 0); }
    ~Pipe() {
        close_writer();
        close(fds[0]);
    }
    void write(std::string_view bytes) const {
        ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void close_writer() {
        if (fds[1] >= 0) close(fds[1]);
        fds[1] = -1;
    }
    int fds[2] = {-1, -1};
};

// The keyboard reading a pipe that stands for the terminal; `at_wait` says what arrives
// each time it is about to wait (by count of waits so far).
struct Fixture {
    Keyboard& keyboard() { return keys; }
    std::vector<Key> read(int count) {
        std::vector<Key> got;
        for (int i = 0; i < count; ++i)
            got.push_back(keys.next_key([this] { on_wait(); }));
        return got;
    }
    void on_wait() {
        ++waits;
        if (at_wait) at_wait(waits);
    }

    Pipe input;
    Pipe wake{O_NONBLOCK};  // as the signals' wake-up pipe is
    TerminalKeyboard keys{input.fds[0], wake.fds[0]};
    std::function<void(int)> at_wait;
    int waits = 0;
};

TEST(TerminalKeyboard, RawBytesBecomeKeys) {
    struct Case {
        std::string bytes;
        int keys;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Ann\r", 4, "Ann<enter>"},
        {"ab\x7f\x08"
         "c\r",
         5, "ab<erase><erase>c"},
        {"\x04", 1, "<end-input>"},
        {"\x0c", 1, "<redraw>"},
        {"\x1b[A\x1b[Dx\r", 2, "x<enter>"},        // arrow keys
        {"\x1b[200~7\x1b[201~\r", 2, "7<enter>"},  // bracketed paste markers
        {"\x03\x1a"
         "5\r",
         2, "5<enter>"},  // Ctrl-C and Ctrl-Z bytes are no keys
    };
    for (const Case& c : cases) {
        Fixture f;
        f.input.write(c.bytes);
        EXPECT_EQ(keys_text(f.read(c.keys)), c.expected) << testing::PrintToString(c.bytes);
    }
}

// An Esc, or a sequence the keyboard never finishes (Alt+[, Alt+], a cut mouse report),
// gives up after the escape wait; what was typed after its introducer comes out then.
TEST(TerminalKeyboard, AnUnfinishedSequenceIsGivenUpAndTheNextKeysLand) {
    const struct {
        std::string start;
        std::string typed;
    } cases[] = {{"\x1b", ""},      {"\x1b[", ""},         {"\x1b]", ""},    {"\x1bP", ""},
                 {"\x1b[1;", "1;"}, {"\x1b]0;ab", "0;ab"}, {"\x1b[M!", "M!"}};
    for (const auto& c : cases) {
        Fixture f;
        f.input.write(c.start);
        // Nothing more comes until the keyboard has given up waiting for the rest.
        f.at_wait = [&](int waits) {
            if (waits == 3) f.input.write("7\r");
        };
        EXPECT_EQ(keys_text(f.read(static_cast<int>(c.typed.size()) + 2)), c.typed + "7<enter>")
            << testing::PrintToString(c.start);
        EXPECT_EQ(f.waits, 3) << "one wait for the sequence, one timed out, one for the key";
    }
}

// The rest of an arrow key 80 ms behind its Esc, as over a slow link: still one key.
TEST(TerminalKeyboard, ASequenceSpreadOutByASlowLinkIsStillOneKey) {
    Fixture f;
    f.input.write("\x1b");
    std::thread link([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
        f.input.write("[A7\r");
    });
    const std::string keys = keys_text(f.read(2));
    link.join();
    EXPECT_EQ(keys, "7<enter>");
}

TEST(TerminalKeyboard, ASignalLetsTheDisplayLookBeforeTheWaitGoesOn) {
    Fixture f;
    f.at_wait = [&](int waits) {
        if (waits == 1) f.wake.write("x");
        if (waits == 2) f.input.write("k");
    };
    EXPECT_EQ(keys_text(f.read(1)), "k");
    EXPECT_EQ(f.waits, 2);
}

// A pause looks for Ctrl-L without waiting; what else was typed is for the next prompt.
TEST(TerminalKeyboard, TakeRedrawReadsWhatArrivedAndKeepsTheOtherKeys) {
    Fixture f;
    EXPECT_FALSE(f.keys.take_redraw()) << "nothing typed, and no wait for it";
    f.input.write("An\x0c");
    EXPECT_TRUE(f.keys.take_redraw());
    EXPECT_FALSE(f.keys.take_redraw()) << "taken once";
    f.input.write("n\r");
    EXPECT_EQ(keys_text(f.read(4)), "Ann<enter>");
}

// Typed ahead during a pause, a sequence ends as at a prompt: its rest within the escape
// wait is still one key; keys after the wait are keys, and the Esc or Alt key takes none.
TEST(TerminalKeyboard, APauseKeepsTheEscapeWaitOfAPrompt) {
    const struct {
        std::string start;
        std::string rest;  // what the pause looks in on before the wait is over
        bool waited;
        int count;
        std::string keys;
    } cases[] = {
        {"\x1b", "", true, 5, "Alex<enter>"},
        {"\x1b[1;", "", true, 7, "1;Alex<enter>"},
        {"\x1b", "[A", false, 5, "Alex<enter>"},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.input.write(c.start);
        EXPECT_FALSE(f.keys.take_redraw());
        if (!c.rest.empty()) {
            f.input.write(c.rest);
            EXPECT_FALSE(f.keys.take_redraw());
        }
        if (c.waited) std::this_thread::sleep_for(TerminalKeyboard::ESCAPE_WAIT);
        f.input.write("Alex\r");
        EXPECT_FALSE(f.keys.take_redraw());
        f.input.close_writer();  // so that a key too few ends the reading
        EXPECT_EQ(keys_text(f.read(c.count + 1)), c.keys + "<closed>")
            << testing::PrintToString(c.start + c.rest);
    }
}

TEST(TerminalKeyboard, TheEndOfInputIsAnEndKeyEveryTime) {
    Fixture f;
    f.input.write("y");
    f.input.close_writer();
    EXPECT_EQ(keys_text(f.read(3)), "y<closed><closed>");
}

}  // namespace
