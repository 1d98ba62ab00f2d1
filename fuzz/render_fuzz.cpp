// The renderer on its own: screen operations picked by the fuzzer's bytes, on a terminal
// whose size and kind the first bytes pick, drawn now and then and replayed through a
// terminal emulator. Aborts when the terminal does not show the screen, or when a
// terminal without colour erase is sent an erase or scroll on a coloured background.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "console/posix/terminal/renderer.h"
#include "console/screen.h"
#include "support/screen_operations.h"
#include "support/terminal_caps_sets.h"
#include "support/terminal_check.h"
#include "support/vterm_terminal.h"

namespace {

// Numbers taken from the input one byte at a time; zeros once it is used up.
class ByteSource {
  public:
    ByteSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    int below(int n) {
        if (at_ >= size_) return 0;
        const int value =
            n > 256 ? data_[at_] | (at_ + 1 < size_ ? data_[at_ + 1] << 8 : 0) : data_[at_];
        at_ += n > 256 ? 2 : 1;
        return value % n;
    }
    bool used_up() const { return at_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void require_none(const std::string& wrong, const char* what) {
    if (wrong.empty()) return;
    std::fprintf(stderr, "%s: %s\n", what, wrong.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource source(data, size);
    const TerminalSize terminal{1 + source.below(40), 1 + source.below(120)};
    const bool color = source.below(4) != 0;
    const TerminalCaps sets[] = {
        every_sequence(true), every_sequence(false), every_sequence(true, false),
        linux_like(),         screen_like(),         bare(),
        TerminalCaps{}};
    const TerminalCaps caps = sets[source.below(static_cast<int>(std::size(sets)))];
    Screen screen;
    TerminalRenderer renderer(terminal, color, caps);
    VtermTerminal emulator(terminal.rows, terminal.cols);
    std::string background = "49";
    std::string erase_background = "49";
    ScreenOperations operations([&](int n) { return source.below(n); });
    const auto draw = [&](bool cursor_shown) {
        const std::string bytes = renderer.draw(screen, cursor_shown);
        emulator.feed(with_scrolls_in_default_color(bytes, background));
        require_none(terminal_differs(emulator, screen, color && caps.colors >= 8),
                     "the terminal shows the screen");
        require_none(unlisted_sequence(bytes, caps), "only listed sequences");
        if (!caps.erases_in_color) {
            const std::vector<std::string> found = colored_erases(bytes, erase_background);
            require_none(found.empty() ? "" : found.front(), "no colored erase");
        }
    };
    while (!source.used_up()) {
        operations.step(screen);
        if (operations.draw_now()) draw(source.below(2) == 0);
    }
    draw(true);
    return 0;
}
