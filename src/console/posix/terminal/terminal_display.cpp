#include "console/posix/terminal/terminal_display.h"

#include "console/keyboard.h"

TerminalDisplay::TerminalDisplay(ByteSink& sink, std::unique_ptr<TerminalControl> control,
                                 bool color, TerminalCaps caps, GlyphEncoder glyphs)
    : sink_(sink),
      control_(std::move(control)),
      renderer_(control_->size(), color, caps, std::move(glyphs)) {
    renderer_.set_line_feed_returns(control_->line_feed_returns());
    update_leave_bytes();
}

TerminalDisplay::~TerminalDisplay() {
    if (finished_) return;
    sink_.write_hand_back(renderer_.leave());
    control_->release();
}

void TerminalDisplay::show(const Screen& screen) {
    answer_signals();
    draw(screen, true);
}

void TerminalDisplay::redraw(const Screen& screen) {
    forget_terminal();
    draw(screen, true);
}

void TerminalDisplay::pause(const Screen& screen, std::chrono::milliseconds duration,
                            const std::function<bool()>& redraw_typed) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + duration;
    for (;;) {
        answer_signals();
        if (redraw_typed && redraw_typed()) forget_terminal();
        draw(screen, false);
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now());
        if (left.count() <= 0) return;
        control_->wait(left);
    }
}

void TerminalDisplay::finish(const Screen& screen) {
    if (finished_) return;
    finished_ = true;
    // The last screen goes with the bytes that give the terminal back, in one write, which
    // a request to end that came before leaves what the terminal takes within a second.
    std::string bytes = renderer_.draw(screen, true);
    bytes += renderer_.leave();
    sink_.write_hand_back(bytes);
    control_->release();
}

void TerminalDisplay::answer_signals() {
    for (TerminalEvents events = control_->take_events(); events.any();
         events = control_->take_events()) {
        if (events.ending_signal != 0) throw Interrupted{events.ending_signal};
        if (events.stop) {
            sink_.write_hand_back(renderer_.leave());
            control_->suspend();
        }
        // Stopped or resized, the terminal may show anything now.
        forget_terminal();
    }
}

// The one way to a full redraw, whatever asked for it: the next draw clears the terminal,
// as large as it is now and with its output flags as they are now, and draws every cell.
void TerminalDisplay::forget_terminal() {
    renderer_.set_size(control_->size());
    renderer_.set_line_feed_returns(control_->line_feed_returns());
    renderer_.invalidate();
    update_leave_bytes();
}

void TerminalDisplay::draw(const Screen& screen, bool cursor_shown) {
    const std::string bytes = renderer_.draw(screen, cursor_shown);
    if (bytes.empty()) return;
    sink_.write(bytes);
    update_leave_bytes();
}

// Where the program leaves the terminal depends on what it shows, so the bytes that an
// unexpected death sends follow every draw.
void TerminalDisplay::update_leave_bytes() {
    std::string bytes = renderer_.leave();
    if (bytes == leave_bytes_) return;
    control_->set_leave_bytes(bytes);
    leave_bytes_ = std::move(bytes);
}
