#include "console/console.h"

#include <algorithm>
#include <utility>

#include "console/local_time.h"
#include "console/text_clean.h"

Console::Console(Display& display, Keyboard& keyboard, Clock clock)
    : display_(display), keyboard_(keyboard), clock_(std::move(clock)), screen_(&display) {}

void Console::console_setup() {
    screen_.reset();
}

void Console::put_text(std::string_view text) {
    for (char c : text)
        screen_.put_char(static_cast<unsigned char>(c));
}

std::string Console::ask_text(std::string_view prompt, PromptMode mode, const PromptKeys& keys) {
    return ask(prompt, mode, keys, ReplyKind::Text);
}

NumberReply Console::ask_number(std::string_view prompt, PromptMode mode, const PromptKeys& keys) {
    return parse_number(ask(prompt, mode, keys, ReplyKind::Number));
}

std::string Console::ask(std::string_view prompt, PromptMode mode, const PromptKeys& keys,
                         ReplyKind kind) {
    put_text(prompt);
    if (mode == PromptMode::Question) put_text("? ");
    return std::string(trim_blanks(read_reply(keys, kind)));
}

void Console::pause(std::chrono::milliseconds duration) {
    display_.pause(screen_, duration, [this] { return keyboard_.take_redraw(); });
}

// What a prompt key ended, typed again after the new prompt; else nothing.
std::string Console::resumed_reply() {
    std::string line = std::exchange(kept_reply_, {});
    if (!std::exchange(resume_, false)) return {};
    display_.before_resumed_reply(screen_);
    put_text(line);
    return line;
}

std::string Console::read_reply(const PromptKeys& keys, ReplyKind kind) {
    std::string line = resumed_reply();
    display_.show(screen_);
    const auto before_wait = [this] { display_.before_wait(screen_); };
    for (;;) {
        display_.reply_typed(line, kind);
        const Key key = keyboard_.next_key(before_wait);
        switch (key.kind) {
            case KeyKind::Char:
                if (line.size() < MAX_REPLY) {
                    line += static_cast<char>(key.ch);
                    screen_.put_char(key.ch);
                }
                break;
            case KeyKind::Erase:
                erase_back(line, 1);
                break;
            case KeyKind::EraseWord:
                erase_back(line, word_length(line));
                break;
            case KeyKind::EraseLine:
                erase_back(line, line.size());
                break;
            case KeyKind::EndInput:
                if (line.empty()) throw InputEnded{};
                break;
            case KeyKind::Redraw:
                display_.redraw(screen_);
                break;
            case KeyKind::InputClosed:
                // A last line without its line end still counts; the next prompt ends.
                if (line.empty()) throw InputEnded{};
                [[fallthrough]];
            case KeyKind::Enter:
                end_prompt(KeyKind::Enter);
                return line;
            default:  // a prompt key, which ends only a prompt given it
                if (std::find(keys.begin(), keys.end(), key.kind) == keys.end()) break;
                kept_reply_ = line;
                end_prompt(key.kind);
                return line;
        }
    }
}

void Console::end_prompt(KeyKind key) {
    prompt_key_ = key;
    screen_.new_line();
    display_.after_input(screen_, keyboard_.echoes_itself());
}

// The last word typed and the blanks after it, as a shell's Ctrl-W takes them.
std::size_t Console::word_length(std::string_view line) {
    std::size_t end = line.size();
    while (end > 0 && line[end - 1] == ' ')
        --end;
    while (end > 0 && line[end - 1] != ' ')
        --end;
    return line.size() - end;
}

// Takes the last `count` typed characters off the line and off the screen; never more
// than was typed, so the prompt stays.
void Console::erase_back(std::string& line, std::size_t count) {
    for (; count > 0 && !line.empty(); --count) {
        line.pop_back();
        screen_.erase_back();
    }
}

std::string Console::stamp_text() const {
    return local_time_text(clock_(), "%Y-%m-%d");
}
