#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/display.h"
#include "console/keyboard.h"
#include "console/number_reply.h"
#include "console/screen.h"
#include "console/text_output.h"

enum class PromptMode { Question, Plain };

// The longest reply kept; the rest of a longer line is discarded.
constexpr std::size_t MAX_REPLY = 255;

// The prompt keys (is_prompt_key) that may end a prompt besides Enter, where its caller
// names them (F1 at a statement). What was typed is kept, so that the caller can ask
// again from it.
using PromptKeys = std::vector<KeyKind>;

// All screen and keyboard access of the program: the screen, a display that shows it
// and a keyboard that feeds the prompts. Text is code page 437.
class Console : public TextOutput {
  public:
    using Clock = std::function<std::time_t()>;

    Console(
        Display& display, Keyboard& keyboard, Clock clock = [] { return std::time(nullptr); });
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Text mode 80x25 on display page 0: blank, white on black.
    void console_setup();
    void clear_screen() { screen_.clear(); }
    void set_colors(int fg, int bg) { screen_.set_colors(fg, bg); }
    void locate(int row, int col) { screen_.locate(row, col); }
    void put_text(std::string_view text) override;
    void end_line() override { screen_.new_line(); }

    // The reply with the blanks around it trimmed. Throw InputEnded or Interrupted.
    std::string ask_text(std::string_view prompt, PromptMode mode, const PromptKeys& keys = {});
    NumberReply ask_number(std::string_view prompt, PromptMode mode, const PromptKeys& keys = {});
    // The key that ended the last prompt: Enter, or one of the prompt keys it was given.
    KeyKind prompt_key() const { return prompt_key_; }
    // The next prompt starts with what was typed at the last one before a prompt key
    // ended it, shown after the prompt as if typed again.
    void resume_reply() { resume_ = true; }

    // The date of the run, YYYY-MM-DD, from the console's clock.
    std::string stamp_text() const;

    // A pause the user sees on a terminal; elsewhere it takes no time. Keys typed
    // meanwhile wait for the next prompt, but for Ctrl-L, which redraws at once.
    void pause(std::chrono::milliseconds duration);
    // Shows what is left to show; the last call before the program ends.
    void finish() { display_.finish(screen_); }

    const Screen& screen() const { return screen_; }

  private:
    std::string ask(std::string_view prompt, PromptMode mode, const PromptKeys& keys,
                    ReplyKind kind);
    std::string read_reply(const PromptKeys& keys, ReplyKind kind);
    std::string resumed_reply();
    void end_prompt(KeyKind key);
    static std::size_t word_length(std::string_view line);
    void erase_back(std::string& line, std::size_t count);

    Display& display_;
    Keyboard& keyboard_;
    Clock clock_;
    Screen screen_;
    KeyKind prompt_key_ = KeyKind::Enter;
    std::string kept_reply_;
    bool resume_ = false;
};
